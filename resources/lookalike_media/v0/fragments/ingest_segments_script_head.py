"""Ingests the publisher's segments.

Writes /output/segments.db."""
import tarfile
import sys

