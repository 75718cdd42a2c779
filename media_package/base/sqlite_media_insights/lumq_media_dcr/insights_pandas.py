"""A reference computation of the insights with pandas over the uploaded CSV files, rounding
counts to multiples instead of adding noise."""

import json
import os

import numpy as np
import pandas as pd

from .insights import AUDIENCE_SEP, csv_file_name, default_aggregations

SEGMENTS = "segments"
MATCHING = "matching"
EMBEDDINGS = "embeddings"
DEMOGRAPHICS = "demographics"
ADVERTISER_AUDIENCES = "advertiser_audiences"
INSIGHTS = "insights"
NA = "N/A"
USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
SCOPE_COLUMN = "scope"
MATCHING_COLUMN = "match_key"


def _read_csv(path, names):
    return pd.read_csv(path, header=None, names=names, dtype=str, keep_default_na=False)


def read_advertiser_data(advertiser_path):
    return {ADVERTISER_AUDIENCES: _read_csv(advertiser_path, [MATCHING_COLUMN, AUDIENCE_TYPE_COLUMN])}


def read_publisher_data(segments_path, matching_path=None, demographics_path=None, embeddings_path=None,
                        num_embeddings=None):
    dfs = {SEGMENTS: _read_csv(segments_path, [USER_ID_COLUMN, SEGMENT_COLUMN])}
    if demographics_path is not None:
        dfs[DEMOGRAPHICS] = _read_csv(demographics_path, [USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN])
    if embeddings_path is not None and num_embeddings is not None:
        names = [USER_ID_COLUMN, SCOPE_COLUMN] + [f"e{i}" for i in range(num_embeddings)]
        dfs[EMBEDDINGS] = pd.read_csv(embeddings_path, header=None, names=names,
                                      dtype={USER_ID_COLUMN: str, SCOPE_COLUMN: str})
    if matching_path is not None:
        dfs[MATCHING] = _read_csv(matching_path, [USER_ID_COLUMN, MATCHING_COLUMN])
    else:
        users = pd.concat([df[USER_ID_COLUMN] for df in dfs.values()]).drop_duplicates()
        dfs[MATCHING] = pd.DataFrame({USER_ID_COLUMN: users.values, MATCHING_COLUMN: users.values})
    return dfs


def filter_dfs(dfs, considered_users):
    return {key: df[df[USER_ID_COLUMN].isin(considered_users)] if USER_ID_COLUMN in df.columns else df
            for key, df in dfs.items()}


def compute_insights_df(dfs):
    if EMBEDDINGS in dfs:
        insights = dfs[EMBEDDINGS][[USER_ID_COLUMN]].merge(dfs[SEGMENTS], on=USER_ID_COLUMN, how="left")
    else:
        insights = dfs[SEGMENTS]
    if DEMOGRAPHICS in dfs:
        insights = insights.merge(dfs[DEMOGRAPHICS], on=USER_ID_COLUMN, how="left")
    return insights.fillna(NA)


def read_advertiser_data_from_created_audiences(created_audiences_dir, created_audiences_config_path):
    with open(created_audiences_config_path, encoding="utf-8") as f:
        entries = json.load(f)["activated_audiences"]
    frames = []
    for entry in entries:
        # The list is looked up in its folder, whatever path the index gives.
        users = _read_csv(os.path.join(created_audiences_dir, os.path.basename(entry["users_file"])),
                          [MATCHING_COLUMN])
        users[AUDIENCE_TYPE_COLUMN] = f"{entry['audience_type']}{AUDIENCE_SEP}{entry['reach']}"
        frames.append(users)
    return {ADVERTISER_AUDIENCES: pd.concat(frames, ignore_index=True)}


def _round_count_fn(round_counts_to):
    if not round_counts_to:
        return lambda x: x
    return lambda x: (round_counts_to * np.round(np.asarray(x) / round_counts_to)).astype(int)


def compute_data_insights(advertiser_data, segments_path, demographics_path=None, matching_path=None,
                          embeddings_path=None, num_embeddings=None, round_counts_to=None, round_floats_to=0,
                          min_postmatch_postround_segment_size=None, drop_na_segments=True,
                          include_count_users_overlap=True, output_dir="/output", aggregations_override=None,
                          min_overlap_size_in_statistics=None):
    """Per advertiser audience and aggregation, a CSV file of affinity ratios, shares and rounded counts;
    returns {audience name: {aggregation columns: CSV path}}."""
    round_count = _round_count_fn(round_counts_to)
    aggregations = aggregations_override or default_aggregations(demographics_path is not None)
    dfs = read_publisher_data(segments_path, matching_path, demographics_path, embeddings_path, num_embeddings)
    dfs.update(advertiser_data)
    advertiser = dfs[ADVERTISER_AUDIENCES]
    audiences = advertiser[AUDIENCE_TYPE_COLUMN].drop_duplicates().tolist()
    considered_users = set(dfs[EMBEDDINGS if EMBEDDINGS in dfs else SEGMENTS][USER_ID_COLUMN])
    dfs = filter_dfs(dfs, considered_users)
    insights = compute_insights_df(dfs)
    n_all = round_count(insights[USER_ID_COLUMN].nunique())
    matching = dfs[MATCHING]
    result = {}
    for audience in audiences:
        keys = advertiser.loc[advertiser[AUDIENCE_TYPE_COLUMN] == audience, MATCHING_COLUMN]
        matched_users = matching.loc[matching[MATCHING_COLUMN].isin(keys), USER_ID_COLUMN]
        overlap = insights[insights[USER_ID_COLUMN].isin(matched_users)]
        n_overlap_unrounded = overlap[USER_ID_COLUMN].nunique()
        n_overlap = round_count(n_overlap_unrounded)
        for aggregation in aggregations:
            counts = insights.groupby(aggregation)[USER_ID_COLUMN].nunique().rename("count_users_all")
            overlap_counts = overlap.groupby(aggregation)[USER_ID_COLUMN].nunique().rename("count_users_overlap")
            df = pd.concat([counts, overlap_counts], axis=1).fillna({"count_users_overlap": 0}).reset_index()
            df["count_users_all"] = round_count(df["count_users_all"].astype(int))
            df["count_users_overlap"] = round_count(df["count_users_overlap"].astype(int))
            if min_postmatch_postround_segment_size is not None:
                df = df[df["count_users_overlap"] >= min_postmatch_postround_segment_size]
            df = df.assign(share_in_addressable_audience=df["count_users_all"] / n_all,
                           share_in_overlap=df["count_users_overlap"] / n_overlap if n_overlap else 0.0)
            df = df.assign(affinity_ratio=df["share_in_overlap"] / df["share_in_addressable_audience"],
                           addressable_audience_size=df["count_users_all"])
            columns = [*aggregation, "affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
                       "addressable_audience_size"] + (["count_users_overlap"] if include_count_users_overlap else [])
            df = df[columns]
            if drop_na_segments and SEGMENT_COLUMN in aggregation:
                df = df[df[SEGMENT_COLUMN] != NA]
            df = df[df["affinity_ratio"].notna()]
            if min_overlap_size_in_statistics is not None and n_overlap_unrounded < min_overlap_size_in_statistics:
                df = df.iloc[0:0]
            floats = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience"]
            df = df.astype({c: float for c in floats}).round({c: round_floats_to for c in floats})
            if include_count_users_overlap:
                df = df.astype({"count_users_overlap": int})
            if not os.path.isdir(output_dir):
                os.mkdir(output_dir)
            path = os.path.join(output_dir, csv_file_name(audience, aggregation))
            df.to_csv(path, index=False)
            result.setdefault(audience, {})[tuple(aggregation)] = path
    return result
