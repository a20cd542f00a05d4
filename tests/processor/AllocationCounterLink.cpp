// The framework tests' allocation counter, linked into this executable as well.
#include "../framework/AllocationCounter.cpp"
