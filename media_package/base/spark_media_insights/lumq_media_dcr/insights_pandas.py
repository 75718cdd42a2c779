"""Audience insights on pandas from headerless CSV files: the reference form of the insights
measures, one CSV file per audience type and aggregation. No computation of the room calls it."""
import json
import os

import numpy as np
import pandas as pd

from .logger import get_logger

SEGMENTS = "segments"
MATCHING = "matching"
EMBEDDINGS = "embeddings"
DEMOGRAPHICS = "demographics"
ADVERTISER_AUDIENCES = "advertiser_audiences"
INSIGHTS = "insights"
NA = "N/A"
AUDIENCE_SEP = "@@"
USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
SCOPE_COLUMN = "scope"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
MATCHING_COLUMN = "match_key"


def insights_csv_path(output_dir, audience_type, aggregation):
    """The CSV file of an audience type's aggregation: blanks and path separators of the audience
    type become "-", so the file stays inside `output_dir`."""
    safe = "".join("-" if character in (" ", "/", "\\", os.sep) else character for character in audience_type)
    if safe in ("", ".", ".."):
        safe = safe.replace(".", "-") or "-"
    return os.path.join(output_dir, f"{safe}_{'-'.join(aggregation)}.csv")


def _read_csv(path, columns):
    return pd.read_csv(path, header=None, names=columns)


def read_advertiser_data(advertiser_path):
    return {ADVERTISER_AUDIENCES: _read_csv(advertiser_path, [MATCHING_COLUMN, AUDIENCE_TYPE_COLUMN])}


def read_publisher_data(segments_path, matching_path=None, demographics_path=None, embeddings_path=None,
                        num_embeddings=None):
    dfs = {SEGMENTS: _read_csv(segments_path, [USER_ID_COLUMN, SEGMENT_COLUMN])}
    if demographics_path is not None:
        dfs[DEMOGRAPHICS] = _read_csv(demographics_path, [USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN])
    if embeddings_path is not None and num_embeddings:
        dfs[EMBEDDINGS] = _read_csv(embeddings_path,
                                    [USER_ID_COLUMN, SCOPE_COLUMN] + [f"e{i}" for i in range(num_embeddings)])
    if matching_path is not None:
        dfs[MATCHING] = _read_csv(matching_path, [USER_ID_COLUMN, MATCHING_COLUMN])
    else:
        users = pd.concat([df[USER_ID_COLUMN] for df in dfs.values()]).drop_duplicates()
        dfs[MATCHING] = pd.DataFrame({USER_ID_COLUMN: users.to_numpy(), MATCHING_COLUMN: users.to_numpy()})
    return dfs


def filter_dfs(dfs, considered_users):
    return {key: df[df[USER_ID_COLUMN].isin(considered_users)] if USER_ID_COLUMN in df.columns else df
            for key, df in dfs.items()}


def compute_insights_df(dfs):
    if EMBEDDINGS in dfs:
        insights = dfs[EMBEDDINGS][[USER_ID_COLUMN]].merge(dfs[SEGMENTS], on=USER_ID_COLUMN, how="left").fillna(NA)
    else:
        insights = dfs[SEGMENTS]
    if DEMOGRAPHICS in dfs:
        insights = insights.merge(dfs[DEMOGRAPHICS], on=USER_ID_COLUMN, how="left").fillna(NA)
    return insights


def read_advertiser_data_from_created_audiences(created_audiences_dir, created_audiences_config_path):
    with open(created_audiences_config_path) as index_file:
        entries = json.load(index_file)["activated_audiences"]
    frames = []
    for entry in entries:
        users = _read_csv(os.path.join(created_audiences_dir, os.path.basename(entry["users_file"])), [MATCHING_COLUMN])
        users[AUDIENCE_TYPE_COLUMN] = f"{entry['audience_type']}{AUDIENCE_SEP}{entry['reach']}"
        frames.append(users)
    return {ADVERTISER_AUDIENCES: pd.concat(frames, ignore_index=True)}


def default_aggregations(has_demographics):
    if not has_demographics:
        return [[SEGMENT_COLUMN]]
    return [[SEGMENT_COLUMN], [AGE_COLUMN], [GENDER_COLUMN], [SEGMENT_COLUMN, AGE_COLUMN],
            [SEGMENT_COLUMN, GENDER_COLUMN], [AGE_COLUMN, GENDER_COLUMN]]


def compute_data_insights(advertiser_data, segments_path, demographics_path=None, matching_path=None,
                          embeddings_path=None, num_embeddings=None, round_counts_to=None, round_floats_to=0,
                          min_postmatch_postround_segment_size=None, drop_na_segments=True,
                          include_count_users_overlap=True, output_dir="/output", aggregations_override=None,
                          min_overlap_size_in_statistics=None):
    def round_count(x):
        """x to the nearest multiple of `round_counts_to` (halves to even), or x when unset."""
        return x if not round_counts_to else (np.rint(x / round_counts_to) * round_counts_to).astype("int64")

    uses_embeddings = embeddings_path is not None and num_embeddings is not None
    aggregations = aggregations_override or default_aggregations(demographics_path is not None)
    dfs = read_publisher_data(segments_path, matching_path, demographics_path, embeddings_path, num_embeddings)
    dfs.update(advertiser_data)
    dfs[INSIGHTS] = compute_insights_df(dfs)
    advertiser = dfs[ADVERTISER_AUDIENCES]
    audience_types = list(advertiser[AUDIENCE_TYPE_COLUMN].drop_duplicates())
    considered_users = set(dfs[EMBEDDINGS if uses_embeddings else SEGMENTS][USER_ID_COLUMN])
    get_logger().debug(f"pd: Considered users: {len(considered_users)}")
    dfs = filter_dfs(dfs, considered_users)
    insights, matching = dfs[INSIGHTS], dfs[MATCHING]
    n_all = round_count(insights[USER_ID_COLUMN].nunique())
    if not os.path.isdir(output_dir):
        os.mkdir(output_dir)

    paths = {}
    for audience_type in audience_types:
        keys = advertiser.loc[advertiser[AUDIENCE_TYPE_COLUMN] == audience_type, MATCHING_COLUMN]
        matched_users = matching.loc[matching[MATCHING_COLUMN].isin(set(keys)), USER_ID_COLUMN]
        overlap = insights[insights[USER_ID_COLUMN].isin(set(matched_users))]
        n_overlap_unrounded = overlap[USER_ID_COLUMN].nunique()
        n_overlap = round_count(n_overlap_unrounded)
        for aggregation in aggregations:
            all_users = insights.groupby(aggregation)[USER_ID_COLUMN].nunique().rename("count_users_all")
            in_overlap = overlap.groupby(aggregation)[USER_ID_COLUMN].nunique().rename("count_users_overlap")
            table = pd.concat([all_users, in_overlap], axis=1).fillna({"count_users_overlap": 0}).sort_index()
            table = table.reset_index()
            table["count_users_all"] = round_count(table["count_users_all"].astype("int64"))
            table["count_users_overlap"] = round_count(table["count_users_overlap"].astype("int64"))
            if min_postmatch_postround_segment_size is not None:
                table = table[table["count_users_overlap"] >= min_postmatch_postround_segment_size]
            table["share_in_addressable_audience"] = table["count_users_all"] / n_all if n_all else float("nan")
            table["share_in_overlap"] = 0.0 if n_overlap == 0 else table["count_users_overlap"] / n_overlap
            divisor = table["share_in_addressable_audience"].where(table["share_in_addressable_audience"] != 0)
            table["affinity_ratio"] = table["share_in_overlap"] / divisor
            table["addressable_audience_size"] = table["count_users_all"]
            columns = list(aggregation) + ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
                                           "addressable_audience_size"]
            if include_count_users_overlap:
                columns.append("count_users_overlap")
            table = table[columns]
            if SEGMENT_COLUMN in aggregation and drop_na_segments:
                table = table[table[SEGMENT_COLUMN] != NA]
            table = table[table["affinity_ratio"].notna()]
            if min_overlap_size_in_statistics and n_overlap_unrounded < min_overlap_size_in_statistics:
                table = table.iloc[0:0]
            table = table.round({c: round_floats_to for c in ("affinity_ratio", "share_in_overlap",
                                                              "share_in_addressable_audience")})
            if include_count_users_overlap:
                table["count_users_overlap"] = table["count_users_overlap"].astype("int64")
            path = insights_csv_path(output_dir, audience_type, aggregation)
            table.to_csv(path, index=False)
            paths.setdefault(audience_type, {})[tuple(aggregation)] = path
    return paths
