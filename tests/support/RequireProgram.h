/*
 * Fails a gtest test at once when a program it needs is absent.
 */
#pragma once

#include "tests/support/Programs.h"

#include <gtest/gtest.h>

/* ASSERT_FALSE returns from the enclosing function, which must therefore return void. */
#define REQUIRE_PROGRAM(name)                                                                      \
    ASSERT_FALSE(programOnPath(name).empty()) << name " is missing: run scripts/install-deps"
