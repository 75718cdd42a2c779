"""Trains one lookalike model per scope and audience type and scores the publisher's users.

Writes /output/scored_users.json and one ranked user list per audience type."""
import tarfile
import sys
import os

