"""Computes the publisher users that count: those with embeddings when there are any, else
those with segments.

Writes /output/relevant_users.db."""
import tarfile
import sys
import os

