from lumq_media_dcr import MediaDcrError

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"
AUDIENCE_USERS_DIR = "/input/create_activated_audiences"
AUDIENCE_USERS_CONFIG_PATH = os.path.join(AUDIENCE_USERS_DIR, "activated_audience_users.json")
OUTPUT_CSV_PATH = "/output/audience_users.csv"


def read_json(path):
    with open(path) as file:
        return json.load(file)


if __name__ == '__main__':
    with catch_safe_error():
        config = read_json(INPUT_CONFIG_PATH)
        requested_audience = read_json(REQUESTED_AUDIENCE_PATH)
        audience_users = read_json(AUDIENCE_USERS_CONFIG_PATH)
        users_paths = {
            (audience["audience_type"], audience["reach"]): os.path.join(AUDIENCE_USERS_DIR, audience["users_file"])
            for audience in audience_users["activated_audiences"]
        }
        published = [
            (audience["audience_type"], audience["reach"])
            for audience in config["activated_audiences"]
            if audience.get("is_published", False)
        ]
        requested = (requested_audience["audienceType"], requested_audience["reach"])
        if requested in published:
            users_path = users_paths[requested]
            if os.path.exists(users_path):
                shutil.copyfile(users_path, OUTPUT_CSV_PATH)
            else:
                raise MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        else:
            raise MediaDcrError.from_safe("The requested (audience, reach) is not in the list of published audiences")
