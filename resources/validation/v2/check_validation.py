import json
import sys

with open("/input/validation/validation-report.json", encoding="utf-8") as file:
    document = json.load(file)

report = document.get("report") if isinstance(document, dict) else None
if isinstance(report, dict) and "outcome" in report:
    if report["outcome"] == "PASSED":
        sys.exit(0)
    print("Validation failed", file=sys.stderr)
    sys.exit(1)

print("Cannot parse outcome of validation report", file=sys.stderr)
sys.exit(1)
