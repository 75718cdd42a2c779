"""The publisher users matched to the advertiser's audiences and the noised overlap statistics
that the room's users see; the noise function that every noised count of the package uses."""
import json
import os
import shutil

from .logger import get_logger
from .timing import timed, with_timer_report

__all__ = ["overlap_basic", "make_add_noise_fn", "generate_seed"]

SEED_VARIABLE = "RESULT_HASH_HASH"
NOISE_SCALE = 10.0


def generate_seed():
    """The task's seed: the first four bytes of `RESULT_HASH_HASH` (hexadecimal text), read as an
    unsigned little-endian integer."""
    return int.from_bytes(bytes.fromhex(os.environ[SEED_VARIABLE])[:4], "little")


def make_add_noise_fn(add_noise, seed=None):
    """(noise function, the same as an integer-valued nondeterministic Spark UDF).

    The function takes a count and the count's identity (a text naming which count it is) and,
    with `add_noise`, adds Laplace noise of scale 10 and rounds the non-negative sum to the nearest
    integer, halves to even. With a seed each count's draw follows from the seed and its identity
    alone, so the same task adds the same noise whichever process draws it. The function refers
    to no module of the package: Spark runs it in worker processes that cannot import it."""
    import numpy as np

    if seed is not None:
        np.random.seed(seed)

    def add_noise_fn(count, identity=""):
        if not add_noise:
            return count
        import hashlib

        import numpy

        if seed is None:
            generator = numpy.random.default_rng()
        else:
            digest = hashlib.sha256(f"{seed}/{identity}".encode("utf-8")).digest()
            generator = numpy.random.default_rng(int.from_bytes(digest[:8], "little"))
        return int(numpy.rint(max(count + generator.laplace(0.0, 10.0), 0.0)))

    return add_noise_fn, _as_udf(add_noise_fn)


def _as_udf(function):
    try:
        from pyspark.sql import functions as F
        from pyspark.sql.types import IntegerType
    except ImportError:  # the pure-Python paths run without Spark
        return None
    return F.udf(function, IntegerType()).asNondeterministic()


def overlap_statistics_document(rows, hide_absolute_values_from_insights):
    """The text of overlap.json from the (audience type, advertiser size, overlap size) rows; the
    overlap size shown is at most the advertiser size."""
    if hide_absolute_values_from_insights:
        entries = [{"audience_type": audience_type} for audience_type, _, _ in rows]
    else:
        entries = [{"audience_type": audience_type, "advertiser_size": advertiser_size,
                    "overlap_size": min(overlap_size, advertiser_size)}
                   for audience_type, advertiser_size, overlap_size in rows]
    return json.dumps({"overlap_statistics": entries}, indent=2)


@with_timer_report
@timed("overlap_basic")
def overlap_basic(ss, matching_path, audiences_path, timer_ref, min_overlap_size_in_statistics,
                  output_dir="/output", temp_dir="/scratch", add_noise=True, hide_absolute_values_from_insights=False):
    from pyspark.sql import functions as F
    from pyspark.sql.types import IntegerType

    logger = get_logger()
    logger.info("Start overlap computation")
    seed = generate_seed() if os.environ.get(SEED_VARIABLE) is not None else None
    _, noise = make_add_noise_fn(add_noise, seed)
    matching = ss.read.parquet(matching_path)
    audiences = ss.read.parquet(audiences_path).cache()
    with timer_ref.nested("matching"):
        matched = (matching.join(audiences, on="matching_id", how="inner")
                   .select("user_id", "audience_type", "matching_id")
                   .groupBy("user_id", "audience_type").agg(F.min("matching_id").alias("matching_id"))
                   .cache())
        logger.info(f"Number of matched users: {matched.count()}")
    logger.debug("Compute overlap statistics")
    with timer_ref.nested("overlap_statistics"):
        logger.debug("Counting distinct number of advertiser users by audience")
        advertiser = audiences.groupBy("audience_type").agg(F.count("*").alias("advertiser_count"))
        overlapping = matched.groupBy("audience_type").agg(F.count("*").alias("overlap_count"))
        cutoff = min_overlap_size_in_statistics or 0
        noised_overlap = noise(F.col("overlap_count"), F.concat(F.lit("overlap_size/"), F.col("audience_type")))
        statistics = (advertiser.join(overlapping, on="audience_type", how="left").fillna(0, ["overlap_count"])
                      .withColumn("advertiser_size",
                                  noise(F.col("advertiser_count"),
                                        F.concat(F.lit("advertiser_size/"), F.col("audience_type")))
                                  .cast(IntegerType()))
                      .withColumn("overlap_size", noised_overlap.cast(IntegerType()))
                      .withColumn("overlap_size", F.when(F.col("overlap_size") < cutoff, 0)
                                  .otherwise(F.col("overlap_size")).cast(IntegerType()))
                      .select("audience_type", "advertiser_size", "overlap_size")
                      .orderBy("audience_type")
                      .cache())
        statistics.write.parquet(os.path.join(output_dir, "overlap_statistics.parquet"))
        rows = [(r["audience_type"], r["advertiser_size"], r["overlap_size"]) for r in statistics.collect()]
        overlap_statistics_path = os.path.join(output_dir, "overlap.json")
        logger.debug(f"Write statistics to path: '{overlap_statistics_path}'")
        text = overlap_statistics_document(rows, hide_absolute_values_from_insights)
        logger.debug("Writing computed statistics to disk:\n" + text)
        with open(overlap_statistics_path, "w") as statistics_file:
            statistics_file.write(text)
        statistics.unpersist()
    temp_path = os.path.join(temp_dir, "overlap.parquet")
    matched.write.parquet(temp_path)
    shutil.copytree(temp_path, os.path.join(output_dir, "overlap.parquet"))
    matched.unpersist()
    audiences.unpersist()
