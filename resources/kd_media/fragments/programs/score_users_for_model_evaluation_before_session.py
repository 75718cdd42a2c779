OVERLAP_DIR = "/input/compute_overlap"

if __name__ == '__main__':
    with catch_safe_error():
