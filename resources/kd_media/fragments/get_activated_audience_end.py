                ss=ss,
            )
