"""The measures of `insights` computed with dataframes over the CSV inputs: the reference form
of the insights, which no computation of the room runs."""
import json
import os

from .helper import AUDIENCE_SEP, DEMOGRAPHICS_GROUPINGS, MEASURES, NA, csv_path


def load_advertiser_data(csv_path):
    import pandas as pd
    frame = pd.read_csv(csv_path, header=None, names=["match_key", "audience_type"], dtype=str,
                        keep_default_na=False)
    return {"advertiser_audiences": frame}


def read_advertiser_data(csv_path):
    return load_advertiser_data(csv_path)


def read_advertiser_data_from_created_audiences(created_audiences_dir, created_audiences_config_path):
    import pandas as pd
    with open(created_audiences_config_path) as file:
        audiences = json.load(file)["activated_audiences"]
    frames = []
    for audience in audiences:
        path = os.path.join(created_audiences_dir, os.path.basename(audience["users_file"]))
        frame = pd.read_csv(path, header=None, names=["match_key"], dtype=str, keep_default_na=False)
        frame["audience_type"] = f"{audience['audience_type']}{AUDIENCE_SEP}{audience['reach']}"
        frames.append(frame)
    columns = ["match_key", "audience_type"]
    return {"advertiser_audiences": pd.concat(frames) if frames else pd.DataFrame(columns=columns)}


def _read(path, names):
    import pandas as pd
    return pd.read_csv(path, header=None, names=names, dtype=str, keep_default_na=False)


def load_publisher_data(segments_path, demographics_path=None, embeddings_path=None, num_embeddings=None,
                        matching_path=None):
    frames = {"segments": _read(segments_path, ["user_id", "interest"])}
    if demographics_path is not None:
        frames["demographics"] = _read(demographics_path, ["user_id", "age", "gender"])
    if embeddings_path is not None and num_embeddings:
        frames["embeddings"] = _read(embeddings_path, ["user_id", "scope"] + [f"e{i}" for i in range(num_embeddings)])
    if matching_path is not None:
        frames["matching"] = _read(matching_path, ["user_id", "match_key"])
    else:
        import pandas as pd
        users = pd.concat([frame["user_id"] for frame in frames.values()]).drop_duplicates()
        frames["matching"] = pd.DataFrame({"user_id": users, "match_key": users})
    return frames


def filter_dfs(frames, users):
    """Every frame with a `user_id` column, restricted to `users`."""
    return {name: frame[frame["user_id"].isin(users)] if "user_id" in frame.columns else frame
            for name, frame in frames.items()}


def _round_count(count, round_counts_to):
    if not round_counts_to:
        return count
    return int(round(count / round_counts_to) * round_counts_to)


def compute_data_insights(advertiser_data, segments_path, demographics_path=None, matching_path=None,
                          embeddings_path=None, num_embeddings=None, round_counts_to=None, round_floats_to=0,
                          min_postmatch_postround_segment_size=None, drop_na_segments=True,
                          include_count_users_overlap=True, output_dir="/output", aggregations_override=None):
    """Writes one CSV file per audience type and grouping; returns their paths per audience type
    and grouping."""
    publisher = load_publisher_data(segments_path, demographics_path, embeddings_path, num_embeddings, matching_path)
    if "embeddings" in publisher:
        considered = publisher["embeddings"]["user_id"].unique()
        insights = publisher["embeddings"][["user_id"]].merge(publisher["segments"], on="user_id", how="left")
        insights["interest"] = insights["interest"].fillna(NA)
    else:
        considered = publisher["segments"]["user_id"].unique()
        insights = publisher["segments"]
    if "demographics" in publisher:
        insights = insights.merge(publisher["demographics"], on="user_id", how="left").fillna(NA)
        groupings = DEMOGRAPHICS_GROUPINGS
    else:
        groupings = [["interest"]]
    if aggregations_override is not None:
        groupings = aggregations_override
    frames = filter_dfs(dict(publisher, insights=insights), considered)
    insights, matching = frames["insights"], frames["matching"]
    advertiser = advertiser_data["advertiser_audiences"]
    threshold = min_postmatch_postround_segment_size or 0
    os.makedirs(output_dir, exist_ok=True)
    paths = {}
    for audience_type in advertiser["audience_type"].drop_duplicates():
        keys = advertiser[advertiser["audience_type"] == audience_type]["match_key"]
        matched_users = matching[matching["match_key"].isin(keys)]["user_id"]
        n_all = insights["user_id"].nunique()
        matched = insights[insights["user_id"].isin(matched_users)]
        n_overlap = matched["user_id"].nunique()
        paths[audience_type] = {}
        for grouping in groupings:
            counts = insights.groupby(grouping)["user_id"].nunique().rename("count_users_all")
            overlap = matched.groupby(grouping)["user_id"].nunique().rename("count_users_overlap")
            result = counts.to_frame().join(overlap, how="left").fillna({"count_users_overlap": 0}).reset_index()
            result["count_users_all"] = result["count_users_all"].map(lambda c: _round_count(c, round_counts_to))
            result["count_users_overlap"] = result["count_users_overlap"].map(
                lambda c: _round_count(c, round_counts_to))
            result = result[result["count_users_overlap"] >= threshold]
            result["share_in_addressable_audience"] = result["count_users_all"] / n_all
            result["share_in_overlap"] = result["count_users_overlap"] / n_overlap if n_overlap else 0.0
            result["affinity_ratio"] = result["share_in_overlap"] / result["share_in_addressable_audience"]
            result["addressable_audience_size"] = result["count_users_all"]
            measures = [m for m in MEASURES if include_count_users_overlap or m != "count_users_overlap"]
            result = result[list(grouping) + measures]
            if drop_na_segments and "interest" in result.columns:
                result = result[result["interest"] != NA]
            result = result.round(round_floats_to)
            if "count_users_overlap" in result.columns:
                result["count_users_overlap"] = result["count_users_overlap"].astype(int)
            path = csv_path(output_dir, audience_type, grouping)
            result.to_csv(path, index=False)
            paths[audience_type]["-".join(grouping)] = path
    return paths
