        config = lumq.load_config("/input/config.json")
        requested_audience = lumq.load_requested_audience(REQUESTED_AUDIENCE_PATH)
        if not config.enable_rulebased and requested_audience.is_target_audience_rule_based:
            raise lumq.MediaDcrError.from_safe(
                "Target audience is rule-based, but rule-based audiences are not allowed in this DCR"
            )
