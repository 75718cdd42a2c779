        if not config.enable_remarketing and requested_audience.is_target_audience_advertiser:
            raise lumq.MediaDcrError.from_safe(
                "Target audience is of type advertiser, but remarketing is not allowed in this DCR"
            )
