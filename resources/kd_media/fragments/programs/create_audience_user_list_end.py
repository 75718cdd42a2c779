                output_dir="/output",
                temp_dir="/scratch",
                ss=ss,
            )
