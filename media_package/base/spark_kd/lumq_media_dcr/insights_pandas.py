"""A pandas reference implementation of the insights, without noise, over header-less CSV inputs."""
import json
import os

import pandas as pd

from .ingest import NA
from .insights import AGE_COLUMN, GENDER_COLUMN, SEGMENT_COLUMN, default_aggregations, insights_csv_file_name

AUDIENCE_SEP = "@@"
MEASURES = ["affinity_ratio", "share_in_overlap", "share_in_matchable_audience", "addressable_audience_size",
            "count_users_overlap"]


def _read_csv(path, names):
    return pd.read_csv(path, header=None, names=names, dtype=str, keep_default_na=False)


def read_advertiser_data(advertiser_path):
    return {"advertiser_audiences": _read_csv(advertiser_path, ["match_key", "audience_type"])}


def read_publisher_data(segments_path, matching_path=None, demographics_path=None, embeddings_path=None,
                        num_embeddings=None):
    dfs = {"segments": _read_csv(segments_path, ["user_id", SEGMENT_COLUMN])}
    if demographics_path is not None:
        dfs["demographics"] = _read_csv(demographics_path, ["user_id", AGE_COLUMN, GENDER_COLUMN])
    if embeddings_path is not None and num_embeddings:
        names = ["user_id", "scope"] + [f"e{i}" for i in range(num_embeddings)]
        dfs["embeddings"] = pd.read_csv(embeddings_path, header=None, names=names, dtype={"user_id": str, "scope": str})
    if matching_path is not None:
        dfs["matching"] = _read_csv(matching_path, ["user_id", "match_key"])
    else:
        user_ids = pd.concat([df["user_id"] for df in dfs.values()]).drop_duplicates()
        dfs["matching"] = pd.DataFrame({"user_id": user_ids, "match_key": user_ids})
    return dfs


def read_advertiser_data_from_created_audiences(created_audiences_dir, created_audiences_config_path):
    with open(created_audiences_config_path) as f:
        config = json.load(f)
    frames = []
    for audience in config["activated_audiences"]:
        keys = _read_csv(os.path.join(created_audiences_dir, os.path.basename(audience["users_file"])), ["match_key"])
        keys["audience_type"] = f"{audience['audience_type']}{AUDIENCE_SEP}{audience['reach']}"
        frames.append(keys)
    columns = ["match_key", "audience_type"]
    return {"advertiser_audiences": pd.concat(frames, ignore_index=True) if frames else pd.DataFrame(columns=columns)}


def filter_dfs(dfs, considered_users):
    return {name: df[df["user_id"].isin(considered_users)] if "user_id" in df.columns else df
            for name, df in dfs.items()}


def compute_insights_df(dfs):
    if "embeddings" in dfs:
        insights = dfs["embeddings"][["user_id"]].drop_duplicates().merge(dfs["segments"], on="user_id", how="left")
    else:
        insights = dfs["segments"]
    if "demographics" in dfs:
        insights = insights.merge(dfs["demographics"], on="user_id", how="left")
        insights[[AGE_COLUMN, GENDER_COLUMN]] = insights[[AGE_COLUMN, GENDER_COLUMN]].replace("", NA)
    return insights.fillna(NA)


def _round_to(value, factor):
    return value if factor is None else (value / factor).round() * factor


def compute_data_insights(advertiser_data, segments_path, demographics_path=None, matching_path=None,
                          embeddings_path=None, num_embeddings=None, round_audience_counts_to=None,
                          round_segment_counts_to=None, round_floats_to=0, drop_na_segments=True,
                          include_count_users_overlap=True, output_dir="/output", aggregations_override=None):
    dfs = read_publisher_data(segments_path, matching_path, demographics_path, embeddings_path, num_embeddings)
    advertiser = advertiser_data["advertiser_audiences"]
    considered = set((dfs["embeddings"] if "embeddings" in dfs else dfs["segments"])["user_id"])
    dfs = filter_dfs(dfs, considered)
    insights = compute_insights_df(dfs)
    matching = dfs["matching"]
    n_matchable = matching["user_id"].nunique()
    aggregations = aggregations_override or default_aggregations("demographics" in dfs)
    os.makedirs(output_dir, exist_ok=True)
    paths = {}
    for audience_type in advertiser["audience_type"].drop_duplicates():
        keys = set(advertiser.loc[advertiser["audience_type"] == audience_type, "match_key"])
        overlap_users = set(matching.loc[matching["match_key"].isin(keys), "user_id"])
        matchable_users = set(matching["user_id"])
        n_overlap = insights.loc[insights["user_id"].isin(overlap_users), "user_id"].nunique()
        for aggregation in aggregations:
            def count(rows, name):
                return rows.groupby(aggregation)["user_id"].nunique().rename(name)

            table = pd.concat([count(insights, "addressable_audience_size"),
                               count(insights[insights["user_id"].isin(overlap_users)], "count_users_overlap"),
                               count(insights[insights["user_id"].isin(matchable_users)], "count_users_matchable")],
                              axis=1).fillna(0).reset_index()
            table["share_in_matchable_audience"] = table["count_users_matchable"] / n_matchable if n_matchable else None
            table["share_in_overlap"] = table["count_users_overlap"] / n_overlap if n_overlap else 0.0
            table["affinity_ratio"] = table["share_in_overlap"] / table["share_in_matchable_audience"]
            table = table[list(aggregation) + MEASURES]
            if drop_na_segments and SEGMENT_COLUMN in aggregation:
                table = table[table[SEGMENT_COLUMN] != NA]
            table = table[table["affinity_ratio"].notna() & (table["affinity_ratio"] != float("inf"))]
            table["addressable_audience_size"] = _round_to(table["addressable_audience_size"], round_audience_counts_to)
            table["count_users_overlap"] = _round_to(table["count_users_overlap"], round_segment_counts_to)
            if round_segment_counts_to is not None:
                table = table[table["count_users_overlap"] >= round_segment_counts_to]
            if round_audience_counts_to is not None:
                table = table[table["addressable_audience_size"] >= round_audience_counts_to]
            if round_floats_to:
                for column in ("affinity_ratio", "share_in_overlap", "share_in_matchable_audience"):
                    table[column] = table[column].round(round_floats_to)
            if round_audience_counts_to is not None and _round_to(pd.Series([n_overlap]), round_audience_counts_to)[0] \
                    < round_audience_counts_to:
                table = table.iloc[0:0]
            path = os.path.join(output_dir, insights_csv_file_name(audience_type, aggregation))
            table.drop(columns=["count_users_overlap"]).to_csv(path, index=False)
            paths.setdefault(audience_type, {})[tuple(aggregation)] = path
    return paths
