"""Computes the segment and demographic affinities of the activated lookalike audiences.

Writes /output/segments.json."""
import tarfile
import sys
import os

