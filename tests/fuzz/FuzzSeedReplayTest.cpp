#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace sandlark::fuzz;

namespace {

class FuzzSeedReplay : public ::testing::TestWithParam<FuzzTarget> {};

std::string nameOf(const ::testing::TestParamInfo<FuzzTarget>& info)
{
    return info.param.name;
}

} // namespace

// Every seed goes through the same function the fuzzer drives, so a seed that once found a fault
// keeps guarding against it in every test run.
TEST_P(FuzzSeedReplay, EverySeedKeepsTheTargetsPromises)
{
    const FuzzTarget target = GetParam();
    const QDir folder(QStringLiteral(SANDLARK_FUZZ_CORPUS "/") + QString::fromLatin1(target.name));
    const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(seeds.isEmpty()) << "no seeds in " << folder.path().toStdString();
    for (const QString& seed : seeds) {
        QFile file(folder.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
        try {
            target.run(file.readAll());
        } catch (const std::exception& broken) {
            ADD_FAILURE() << target.name << "/" << seed.toStdString() << ": " << broken.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeedReplay, ::testing::ValuesIn(fuzzTargets()), nameOf);

TEST(FuzzTargets, ABrokenPromiseEscapesAsAnException)
{
    EXPECT_THROW(require(false, "a promise"), InvariantBroken);
    EXPECT_NO_THROW(require(true, "a promise"));
}
