"""Ingests the publisher's demographics, when they were provided.

Writes /output/demographics.db; nothing when the dataset is missing or empty."""
import tarfile
import sys
import os

