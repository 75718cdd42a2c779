CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    use_demographics = os.path.exists(DEMOGRAPHICS_DATASET_PATH)
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
