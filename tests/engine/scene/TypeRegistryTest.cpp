// Every type has one owner that registers it: a second registration is reported, a base brought
// in by a derived type is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"

namespace tf::test {
namespace {

// Checks how the type registry treats a type that is registered more than once. Each test
// registers its own small component types, then reads the captured log and the registry's list of
// double registrations. The types are used by one test each, so the counts of one do not disturb
// the other.
class ClaimedTwice : public Component {
    TF_COMPONENT(ClaimedTwice)
public:
    int value = 0;
    static void Reflect(TypeInfo& t) { t.Field("value", &ClaimedTwice::value); }
};

class SharedBase : public Component {
    TF_COMPONENT(SharedBase)
public:
    float weight = 1;
    static void Reflect(TypeInfo& t) { t.Field("weight", &SharedBase::weight); }
};

class DerivedFirst : public SharedBase {
    TF_COMPONENT(DerivedFirst)
public:
    static void Reflect(TypeInfo& t) { t.Base<SharedBase>(); }
};

// Counts how often the name stands in the list, so 0 means never reported and 1 means reported
// once.
int Doubles(const std::string& name) {
    const auto all = TypeRegistry::DoubleRegistrations();
    return int(std::count(all.begin(), all.end(), name));
}

TEST(TypeRegistry, ASecondRegistrationIsReportedAndKeepsTheFirstDescription) {
    LogCapture log;
    const TypeInfo& first = TypeRegistry::Register<ClaimedTwice>();
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
    EXPECT_EQ(Doubles("ClaimedTwice"), 0);

    const TypeInfo& second = TypeRegistry::Register<ClaimedTwice>();
    // Same address and still one field: the second call returns the existing description and does
    // not append "value" to it again.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.AllFields().size(), 1u);
    EXPECT_EQ(log.Count("type registry: \"ClaimedTwice\" is registered twice"), 1);
    EXPECT_EQ(Doubles("ClaimedTwice"), 1);
}

TEST(TypeRegistry, ABaseMadeKnownByItsDerivedTypeIsRegisteredOnceByItsOwner) {
    LogCapture log;
    // SharedBase becomes known here only through t.Base in DerivedFirst::Reflect.
    TypeRegistry::Register<DerivedFirst>();
    ASSERT_NE(TypeRegistry::Find("SharedBase"), nullptr);
    EXPECT_TRUE(TypeRegistry::Find("DerivedFirst")->IsA("SharedBase"));

    // The first registration by name of a type so far known just as a base. It must stay silent,
    // or the result would depend on whether base or derived type came first.
    TypeRegistry::Register<SharedBase>();
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
    EXPECT_EQ(Doubles("SharedBase"), 0);
    // Now the type has been registered directly twice, and this one counts as a double.
    TypeRegistry::Register<SharedBase>();
    EXPECT_EQ(Doubles("SharedBase"), 1);
}

}  // namespace
}  // namespace tf::test
