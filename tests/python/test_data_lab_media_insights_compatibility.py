"""is_data_lab_compatible_with_media_insights_dcr_serialized: the data lab's `provides` against what
the DCR consumes, each document read as its own function reads it."""
import json
import unittest

import _tessel_py as m

from data_lab_documents import PROVIDES, compute_record, dataset, document, supported
from media_documents import compute_payload, dcr

PREFIX = "Failed to perform compatibility check: "


def lab(provides=PROVIDES):
    return json.dumps(document({"v2": compute_record()}, provides=provides))


def consumes(optional=(), required=None):
    return {"optional": list(optional), "required": required}


def has(name):
    return {"has": dataset(name)}


class CompatibilityTest(unittest.TestCase):
    def test_answers(self):
        matching = {"optional": [], "required": [dataset("MATCHING_DATA")]}
        cases = [
            # (data lab provides, DCR consumes, compatible)
            (matching, consumes(required=has("MATCHING_DATA")), True),
            (matching, consumes(required={"and": [has("MATCHING_DATA"), has("SEGMENTS_DATA")]}), False),
            (matching, consumes(required={"or": [has("MATCHING_DATA"), has("SEGMENTS_DATA")]}), True),
            (matching, consumes(optional=[dataset("MATCHING_DATA")]), True),
            # A flag the data lab requires must be accepted by the DCR.
            ({"optional": [], "required": [supported("MULTIPLE_MATCHING_ID")]}, consumes(), False),
        ]
        for provides, consumed, expected in cases:
            with self.subTest(provides=provides, consumes=consumed):
                answer = m.is_data_lab_compatible_with_media_insights_dcr_serialized(
                    lab(provides), dcr({"v3": compute_payload(3)}, consumes=consumed))
                self.assertIs(answer, expected)

    def test_failures_name_the_data_lab_first(self):
        good_dcr = dcr({"v3": compute_payload(3)})
        for data_lab, mi_dcr in [("{", good_dcr), ("{", "{"), (lab(), "[]")]:
            with self.subTest(data_lab=data_lab, dcr=mi_dcr):
                with self.assertRaises(OSError) as raised:
                    m.is_data_lab_compatible_with_media_insights_dcr_serialized(data_lab, mi_dcr)
                self.assertTrue(raised.exception.args[0].startswith(PREFIX), raised.exception.args[0])
        with self.assertRaises(OSError) as lab_first:
            m.is_data_lab_compatible_with_media_insights_dcr_serialized("{", "{")
        with self.assertRaises(OSError) as lab_only:
            m.is_data_lab_compatible_with_media_insights_dcr_serialized("{", good_dcr)
        self.assertEqual(lab_first.exception.args, lab_only.exception.args)


if __name__ == "__main__":
    unittest.main()
