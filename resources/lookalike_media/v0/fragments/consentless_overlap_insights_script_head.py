"""Computes the overlap of the advertiser's audiences with the publisher's users and the
audiences' segment and demographic affinities.

Writes /output/overlap.json and /output/segments.json."""
import tarfile
import sys
import os

