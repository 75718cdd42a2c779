"""Turns the computed user list of the requested audience into the advertiser's download.

Writes under /output: audience_users.csv."""
import tarfile
import sys
import pathlib

@include media_insights/v0/fragments/unpack_package.py

CONFIG_PATH = "/input/config.json"
