import lumq_media_dcr as lumq  # noqa: E402
from quarlex_util.error import catch_safe_error  # noqa: E402

CONFIG_PATH = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
RESULT_PATH = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")


def main():
    """Computes the statistics in the package's own Spark session and writes them as JSON."""
    with catch_safe_error():
        logging.getLogger("lumq-media-dcr").setLevel(logging.DEBUG)
        config = lumq.data_lab.Config.load(CONFIG_PATH)
        with lumq.spark_session() as ss:
            result = lumq.data_lab.compute_statistics("/output", ss, config)
            with open(RESULT_PATH, "w") as out:
                out.write(json.dumps(result))


if __name__ == "__main__":
    main()
