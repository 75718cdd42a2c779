"""Ingests the advertiser's validated audiences and the publisher's matching ids.

Writes /output/matching.db."""
import tarfile
import sys

