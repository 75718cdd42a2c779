"""Ingests the publisher's embeddings, when they were provided.

Writes /output/embeddings.db; nothing when the dataset is missing or empty."""
import tarfile
import sys
import os

