            lumq.get_data_attributes(
                ss=ss,
                demographics_path=DEMOGRAPHICS_PATH,
                segments_path=SEGMENTS_PATH,
                output_dir="/output",
            )
