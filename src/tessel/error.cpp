#include "tessel/error.hpp"

namespace tessel {

// The key functions of the error types: their destructors, type information and virtual
// tables are compiled here once instead of in every file that throws one.
Error::~Error() = default;
CompileError::~CompileError() = default;
VerificationError::~VerificationError() = default;

}  // namespace tessel
