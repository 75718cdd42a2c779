import argparse
import json
import os
import shutil
import subprocess
import sys

@include validation/fragments/common.py


@include validation/fragments/shell_texts.py


@include validation/fragments/merge.py


@include validation/fragments/csv_records.py


@include validation/fragments/duplicates_pandas.py


@include validation/fragments/first_generation_main.py
