"""KD media documents for the tests of every family that reads them: a compute record that every
compute version reads, its enclaves, and the switches of a room."""

ENCLAVE = {"attestationProtoBase64": "AA==", "workerProtocol": 2}
COMPUTE = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
           "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
           "agencyEmails": ["g@x"], "dataPartnerEmails": ["d@x"], "matchingIdFormat": "EMAIL",
           "hashMatchingIdWith": None, "modelEvaluation": None, "authenticationRootCertificatePem": "pem",
           "driverEnclaveSpecification": {"id": "driver", **ENCLAVE},
           "pythonEnclaveSpecification": {"id": "python", **ENCLAVE},
           "rateLimitPublishDataWindowSeconds": 60, "rateLimitPublishDataNumPerWindow": 5}
FEATURES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
            "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES",
            "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER",
            "ENABLE_DEBUG_MODE"]
