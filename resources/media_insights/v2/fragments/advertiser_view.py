def default_entry(audience_type, activation_type):
    return {"audience_type": audience_type, "activation_type": activation_type, "is_published": False}


def write_advertiser_view(available_types):
    """Writes the entries of the advertiser's activation file, then an unpublished entry for each
    type of `available_types` (activation type: set of available audience types) that no entry of
    that activation type names."""
    with open(OUTPUT_CONFIG_PATH, "w") as output_file:
        activation = {}
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH, "r") as input_file:
                activation = json.load(input_file)
        activated = activation.get("activated_audiences", [])
        for entry in activated:
            types = available_types.get(entry.get("activation_type"))
            if types is not None:
                # A type that is no longer available, or named twice, has nothing to remove.
                types.discard(entry.get("audience_type"))
        defaults = [default_entry(audience_type, activation_type)
                    for activation_type, types in available_types.items() for audience_type in types]
        result = {
            "advertiser_manifest_hash": activation.get("advertiser_manifest_hash"),
            "activated_audiences": activated + defaults,
        }
        json.dump(result, output_file)
