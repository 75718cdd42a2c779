"""Rooms of every family and version for the properties that hold over all of them (an upgraded
room compiles, a compile's outputs verify): the kinds of the data science version matrix and the
nodes of every kind of data_science_rooms.py in static and interactive rooms, and seeded random
rooms of every family. Each sample is (label, version, definition)."""

import copy
import json
import random

import _tessel_py as m
import kd_media_documents
from data_science_kinds import KINDS
from data_science_rooms import (PARTICIPANTS, SNOWFLAKE_SPECIFICATIONS, commit_body, every_kind, initial_pin, next_pin,
                                raw_leaf, room, sql, v6_kinds)
from media_documents import MEDIA_INSIGHTS_SWITCHES, compute_payload, dcr
from versions import DATA_SCIENCE_VERSIONS, kd_media_compute_versions, media_insights_compute_versions

SEED = 57
RANDOM_ROOMS = 36  # per family
ANALYSTS = ("analyst@x.org", "other@x.org")


def pinned_commits(version, nodes, added, points, participants=(), specifications=SNOWFLAKE_SPECIFICATIONS):
    """The commits that add `added` to the interactive room of `nodes`, commit i written against
    point points[i] of the history before it; None when one of them does not compile."""
    tag = f"v{version}"
    try:
        context = m.compile_data_science_data_room(room(version, nodes, participants, commits=[],
                                                        specifications=specifications)).commit_context
    except OSError:
        return None
    bodies, encoded = [], []
    for index, (node, point) in enumerate(zip(added, points)):
        pin = initial_pin() if point == 0 else next_pin(encoded[:point])
        body = commit_body(f"c{index}", node, pin, analysts=ANALYSTS[:1 + index % 2])
        try:
            compiled = m.compile_data_science_commit(json.dumps({tag: body}), context)
        except OSError:
            return None
        bodies.append(body)
        encoded.append(compiled.commit)
        context = compiled.commit_context
    return bodies


def interactive_room(version, nodes, added, points=None, participants=(), specifications=SNOWFLAKE_SPECIFICATIONS):
    """The room of `nodes` and `participants` with commits adding `added` (pinned_commits), each
    written against the newest point unless `points` says otherwise; None as pinned_commits."""
    points = points if points is not None else range(len(added))
    commits = pinned_commits(version, nodes, added, points, participants, specifications)
    return None if commits is None else room(version, nodes, participants, commits, specifications)


def matrix_rooms():
    """Every kind of the data science version matrix in every version that has it: in a static
    room beside the raw leaf "r", and added by commits to the room of "r", with a query after
    them whose pin hashes theirs."""
    for version in DATA_SCIENCE_VERSIONS:
        for name, (first, build) in KINDS.items():
            if first > version:
                continue
            nodes = build(version)
            yield f"{name} (static)", version, room(version, [raw_leaf("r", "R")] + nodes,
                                                     specifications=SNOWFLAKE_SPECIFICATIONS)
            interactive = interactive_room(version, [raw_leaf("r", "R")], nodes + [sql("z", "Z", "r")])
            if interactive is not None:
                yield f"{name} (commits)", version, interactive


def in_family_of(version, nodes):
    """Nodes of family V2 or V6 in the forms of `version`'s family: from v9 a Python script has
    options and an export its credentials as a user's."""
    nodes = copy.deepcopy(nodes)
    if version >= 9:
        for node in nodes:
            kind = node["kind"].get("computation", {}).get("kind", {})
            if kind.get("scripting", {}).get("scriptingLanguage") == "python":
                kind["scripting"]["scriptingLanguage"] = {"python": {"customVirtualEnvironmentId": None}}
            if "exportConnector" in kind:
                export = kind["exportConnector"]
                export["credentialsDependency"] = {"user": export["credentialsDependency"]}
    return nodes


def every_kind_rooms():
    """The nodes of every kind of data_science_rooms.py in every version that has them: all in a
    static room, and the table and raw leaves with the others added by commits."""
    for version in DATA_SCIENCE_VERSIONS:
        nodes = in_family_of(version, every_kind() + (v6_kinds() if version >= 6 else []))
        yield "every kind (static)", version, room(version, nodes, PARTICIPANTS,
                                                   specifications=SNOWFLAKE_SPECIFICATIONS)
        interactive = interactive_room(version, nodes[:3], nodes[3:], participants=PARTICIPANTS)
        if interactive is not None:
            yield "every kind (commits)", version, interactive


def renamed(nodes, suffix):
    """The nodes with `suffix` after every id they give and every environment they name."""
    nodes = copy.deepcopy(nodes)
    for node in nodes:
        node["id"] += suffix
        language = node["kind"].get("computation", {}).get("kind", {}).get("scripting", {}).get("scriptingLanguage")
        if isinstance(language, dict) and language["python"]["customVirtualEnvironmentId"]:
            language["python"]["customVirtualEnvironmentId"] += suffix
    return nodes


def random_data_science_rooms(count=RANDOM_ROOMS):
    """Rooms of a random version with a few random kinds, some in the configuration and the
    others added by commits, each written against a random earlier point (a merge)."""
    rng = random.Random(SEED)
    for index in range(count):
        version = rng.choice(DATA_SCIENCE_VERSIONS)
        kinds = [build for first, build in KINDS.values() if first <= version]
        nodes = [node for n in range(rng.randint(1, 4)) for node in renamed(rng.choice(kinds)(version), str(n))]
        split = rng.randint(0, len(nodes))
        initial, added = [raw_leaf("r", "R")] + nodes[:split], nodes[split:] + [sql("z", "Z", "r")]
        if rng.random() < 0.25:
            yield f"random {index} (static)", version, room(version, initial + added,
                                                            specifications=SNOWFLAKE_SPECIFICATIONS)
            continue
        points = [rng.randint(0, position) for position in range(len(added))]
        text = interactive_room(version, initial, added, points)
        if text is not None:
            yield f"random {index} (commits)", version, text


def random_media_compute(rng, version, data_partners):
    emails = ["p@x", "a@x", "o@x", "g@x", "d@x", "q@x"]
    changes = {"publisherEmails": ["p@x"] + rng.sample(emails[4:], rng.randint(0, 1)),
               "advertiserEmails": ["a@x"], "observerEmails": rng.sample(["o@x"], rng.randint(0, 1)),
               "agencyEmails": rng.sample(["g@x"], rng.randint(0, 1)),
               "matchingIdFormat": rng.choice(["STRING", "EMAIL", "PHONE_NUMBER_E164", "HASH_SHA256_HEX"]),
               "hashMatchingIdWith": rng.choice([None, "SHA256_HEX"]),
               "modelEvaluation": rng.choice([None, {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]}]),
               "rateLimitPublishDataWindowSeconds": rng.choice([60, 604800]),
               "rateLimitPublishDataNumPerWindow": rng.choice([1, 10])}
    if data_partners:
        changes["dataPartnerEmails"] = rng.choice([[], ["d1@x"], ["d1@x", "d2@x"]])
    return changes


def random_media_insights_rooms(count=RANDOM_ROOMS):
    """Media insights DCRs of every compute version with random switches and values."""
    rng = random.Random(SEED)
    versions = media_insights_compute_versions()
    for index in range(count):
        version = versions[index % len(versions)]
        features = rng.sample(MEDIA_INSIGHTS_SWITCHES, rng.randint(0, len(MEDIA_INSIGHTS_SWITCHES)))
        compute = compute_payload(version, **random_media_compute(rng, version, version >= 2))
        yield f"random {index} {features}", version, dcr({f"v{version}": compute}, features=features)


def random_kd_media_rooms(count=RANDOM_ROOMS):
    """KD media DCRs of every compute version with random switches and values."""
    rng = random.Random(SEED)
    versions = kd_media_compute_versions()
    for index in range(count):
        version = versions[index % len(versions)]
        features = rng.sample(kd_media_documents.FEATURES, rng.randint(0, len(kd_media_documents.FEATURES)))
        compute = dict(kd_media_documents.COMPUTE, **random_media_compute(rng, version, True))
        yield f"random {index} {features}", version, dcr({f"v{version}": compute}, features=features)


def switch_rooms(features, versions, compute):
    """A DCR of every version with no switch, each switch alone and all of them."""
    for version in versions:
        for chosen in [[]] + [[feature] for feature in features] + [features]:
            yield f"{chosen}", version, dcr({f"v{version}": compute(version)}, features=chosen)


def media_insights_rooms():
    return [*switch_rooms(MEDIA_INSIGHTS_SWITCHES, media_insights_compute_versions(), compute_payload),
            *random_media_insights_rooms()]


def kd_media_rooms():
    return [*switch_rooms(kd_media_documents.FEATURES, kd_media_compute_versions(),
                          lambda version: kd_media_documents.COMPUTE),
            *random_kd_media_rooms()]
