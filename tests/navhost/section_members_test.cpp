// tests/navhost/section_members_test.cpp - each section is checked and described from its one
// member table.
//
// The scenario schema that `navhost schema` prints describes every member of
// every section, and check takes exactly the members the schema lists: each
// one alone is never an unknown member, and a member the schema does not list
// always is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/scenario.h"
#include "tools/navhost/schema.h"

namespace zyntest {
namespace {

using SectionMembersTest = HostTest;

// What check says of `scenario`, one diagnostic a line.
std::string Checked(const navhost::Json& scenario) {
  navhost::Diagnostics diagnostics;
  navhost::CheckScenario(scenario, navhost::Registry::Get(), diagnostics);
  return diagnostics.Format("scenario");
}

TEST_F(SectionMembersTest, CheckTakesExactlyTheMembersTheSchemaDescribes) {
  const navhost::Json schema = navhost::ScenarioSchema(navhost::Registry::Get());
  std::size_t described = 0;
  for (const navhost::SectionSpec* section : navhost::Registry::Get().Sections()) {
    SCOPED_TRACE(section->name);
    const navhost::Json& printed = schema.at("properties").at(section->name);
    EXPECT_EQ(printed.at("description"), section->summary);
    if (!printed.contains("properties")) {
      // A section of names of its own choosing describes what each holds.
      EXPECT_THAT(printed.at("additionalProperties").at("description").get<std::string>(),
                  testing::Not(testing::IsEmpty()));
      continue;
    }
    EXPECT_EQ(printed.at("additionalProperties"), false);
    for (const auto& member : printed.at("properties").items()) {
      SCOPED_TRACE(member.key());
      ++described;
      EXPECT_THAT(member.value().at("description").get<std::string>(),
                  testing::Not(testing::IsEmpty()));
      const std::string said = Checked({{section->name, {{member.key(), nullptr}}}});
      EXPECT_THAT(said, testing::Not(testing::HasSubstr("unknown member")));
    }
    EXPECT_THAT(Checked({{section->name, {{"bogus", nullptr}}}}),
                testing::HasSubstr("unknown member \"bogus\""));
  }
  EXPECT_GT(described, 0U) << "no section describes its members";
}

}  // namespace
}  // namespace zyntest
