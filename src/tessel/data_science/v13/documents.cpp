/*
 * Expands the shared documents macro for version 13, first argument empty.
 */
#include "tessel/data_science/shared/compiled_documents.hpp"

TESSEL_DATA_SCIENCE_DOCUMENTS(, 13)
