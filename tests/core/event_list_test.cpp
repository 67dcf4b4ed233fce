// Tests of the event record layout, the new event list, the last-event search and display names.
#include "event_list.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The record is moved and swapped as one block, so its layout is fixed: a name of 50 UTF-16
// units in its longest UTF-8 form, then the eight short fields.
TEST(EventRecord, FieldsLieBackToBackAtTheirOffsets) {
    EXPECT_EQ(NameWidth, 151);
    EXPECT_EQ(sizeof(EventRecord), 191u);
    EXPECT_EQ(offsetof(EventRecord, Name), 0u);
    EXPECT_EQ(offsetof(EventRecord, Month), 151u);
    EXPECT_EQ(offsetof(EventRecord, Day), 155u);
    EXPECT_EQ(offsetof(EventRecord, Year), 158u);
    EXPECT_EQ(offsetof(EventRecord, Hour), 163u);
    EXPECT_EQ(offsetof(EventRecord, Min), 166u);
    EXPECT_EQ(offsetof(EventRecord, Sec), 169u);
    EXPECT_EQ(offsetof(EventRecord, AmPm), 172u);
    EXPECT_EQ(offsetof(EventRecord, TZ), 175u);
    EXPECT_EQ(EventListBytes, 9550);
}

// Records the size asked of the allocator; can also refuse.
unsigned long RequestedBytes = 0;
void* RecordingAllocator(unsigned long bytes) {
    RequestedBytes = bytes;
    return std::calloc(1, bytes);
}
void* FailingAllocator(unsigned long bytes) {
    RequestedBytes = bytes;
    return nullptr;
}

class EventListTest : public ::testing::Test {
protected:
    void TearDown() override {
        EventBlockAllocator = saved;
        ReleaseEventBlock(list);
    }
    void* (*saved)(unsigned long) = EventBlockAllocator;
    EventRecord* list = nullptr;
};

TEST_F(EventListTest, NewListHoldsTheDefaultEventAndZerosElsewhere) {
    EventBlockAllocator = RecordingAllocator;
    list = CreateEventList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RequestedBytes, 9550u);

    const EventRecord& e = list[0];
    EXPECT_STREQ(e.Name, "Y2k | last year of the millenium");
    EXPECT_STREQ(e.Month, "Jan");
    EXPECT_STREQ(e.Day, "01");
    EXPECT_STREQ(e.Year, "2000");
    EXPECT_STREQ(e.Hour, "00");
    EXPECT_STREQ(e.Min, "00");
    EXPECT_STREQ(e.Sec, "00");
    EXPECT_STREQ(e.AmPm, "24");
    EXPECT_STREQ(e.TZ, "(GMT-05:00) Eas");

    // Field by field: every byte after a field's text is still zero, and so is every later slot.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(list);
    const size_t offsets[] = {0, 151, 155, 158, 163, 166, 169, 172, 175, 191};
    for (int f = 0; f < 9; ++f) {
        const size_t end = offsets[f] + std::strlen(reinterpret_cast<const char*>(bytes + offsets[f]));
        for (size_t i = end; i < offsets[f + 1]; ++i) EXPECT_EQ(bytes[i], 0) << "slot 0, byte " << i;
    }
    size_t nonzero = 0;
    for (size_t i = sizeof(EventRecord); i < 9550; ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_EQ(LastEventIndex(list), 0);
}

TEST_F(EventListTest, NoMemoryGivesNoList) {
    EventBlockAllocator = FailingAllocator;
    EXPECT_EQ(CreateEventList(), nullptr);
    EXPECT_EQ(RequestedBytes, 9550u);
}

TEST_F(EventListTest, LastEventIndexStopsAtTheFirstEmptyName) {
    struct Case {
        const char* what;
        int namedUpTo;  // slots 0 .. namedUpTo - 1 get a name
        int leftOver;   // a further named slot after the gap, or -1
        bool emptySlot0;
        int expected;
    };
    const Case cases[] = {
        {"one event", 1, -1, false, 0},
        {"three events and a name left over in slot 4", 3, 4, false, 2},
        {"49 events", 49, -1, false, 48},
        {"all 50 slots named", 50, -1, false, 49},
        {"empty slot 0 still counts as one event", 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseEventBlock(list);
        list = CreateEventList();  // exactly 50 slots, so a look past slot 49 is caught
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < c.namedUpTo; ++i) std::snprintf(list[i].Name, NameWidth, "event %d", i);
        if (c.leftOver >= 0) std::strcpy(list[c.leftOver].Name, "left over");
        if (c.emptySlot0) list[0].Name[0] = '\0';
        EXPECT_EQ(LastEventIndex(list), c.expected);
    }
}

TEST(CopyEventFields, CutsEachFieldToItsWidth) {
    EventRecord src;
    std::memset(&src, 'x', sizeof src);  // no field is terminated
    EventRecord dst;
    std::memset(&dst, '#', sizeof dst);
    CopyEventFields(&dst, &src);
    EXPECT_EQ(std::string(dst.Name), std::string(50, 'x'));
    EXPECT_EQ(std::string(dst.Month), "xxx");
    EXPECT_EQ(std::string(dst.Year), "xxxx");
    EXPECT_EQ(std::string(dst.AmPm), "xx");
    EXPECT_EQ(std::string(dst.TZ), std::string(15, 'x'));
}

TEST(DisplayName, IsTheNameBeforeItsFirstBar) {
    const std::string fifty(50, 'n');
    struct Case {
        std::string name, expected;
    };
    const Case cases[] = {
        {"Y2k | last year of the millenium", "Y2k "},
        {"first|second|third", "first"},
        {"|hidden", ""},
        {"no bar at all", "no bar at all"},
        {"", ""},
        {"  | blanks kept", "  "},
        {fifty, fifty},
        {fifty.substr(0, 49) + "|", fifty.substr(0, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char display[NameWidth];
        std::memset(display, '#', sizeof display);
        MakeDisplayName(c.name.c_str(), display);
        EXPECT_EQ(std::string(display), c.expected);
    }
}

}  // namespace
