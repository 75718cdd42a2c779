# The chunked validation, written to /tmp on every run: the driver validates a small input in
# one run of the validation program and a large one chunk by chunk, several chunks at a time;
# the filter starts the validation of one chunk; the merge script merges the chunk reports.
run_sh = r"""
@include validation/fragments/run.sh
"""

filter_sh = r"""
@include validation/fragments/filter.sh
"""

merge_sh = r"""
@include validation/fragments/merge.sh
"""
