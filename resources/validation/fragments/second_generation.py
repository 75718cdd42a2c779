import argparse
import contextlib
import json
import os
import subprocess
import sys
import time

@include validation/fragments/common.py


@include validation/fragments/shell_texts.py


@include validation/fragments/merge.py


@include validation/fragments/csv_records.py


@include validation/fragments/numbered_input.py


@include validation/fragments/spark_search.py
