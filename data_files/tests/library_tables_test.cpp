/*
 * Compares the function table of each of the two libraries with its listing file, so an unlisted
 * change to a table fails here.
 */
#include <gtest/gtest.h>

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "testing/library_listing.h"

namespace {

TEST(DataFileLibraryTables, EachLibraryAnswersTheFunctionsItIsListedWith) {
    EXPECT_TRUE(testsupport::TableMatchesListing(qpkfactory::FunctionTable(), "QPKFactory.txt"));
    EXPECT_TRUE(testsupport::TableMatchesListing(mainex::FunctionTable(), "MainEXFile.txt"));
}

}  // namespace
