import json
import logging
import os
import pathlib
import sys
import tarfile


@include feature/fragments/unpack_package.py
