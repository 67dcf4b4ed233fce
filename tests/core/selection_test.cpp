// Tests of selecting an event and stepping through the list, with the hand-offs they make.
#include "selection.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every hand-off in the order it was made.
std::vector<std::string> HandOffs;
void RecordSave(int32_t index) { HandOffs.push_back("save " + std::to_string(index)); }
// The name is read from the global DisplayName at the moment of the hand-off, so the record also
// proves that the name was set before the window was told.
void RecordShown() { HandOffs.push_back(std::string("shown ") + DisplayName); }
void RecordRepaint() { HandOffs.push_back("repaint"); }

// The selection code works on globals, so the fixture sets up a fresh list and the recording links
// for each test and undoes them afterwards. Slot 0 comes from CreateEventList and is the one event
// until AddEvents is called.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventList = CreateEventList();
        ASSERT_NE(EventList, nullptr);
        AttachSelectionSave(RecordSave);
        AttachSelectionWindow({RecordShown, RecordRepaint});
        HandOffs.clear();
    }
    void TearDown() override {
        DetachSelection();
        ReleaseEventBlock(EventList);
        EventList = nullptr;
        // SetUp leaves this index alone, and a test that steps without selecting first counts on
        // starting from 0.
        CurrentEvent = 0;
    }
    // Slots 1 .. count - 1 become events "E<i>" on 1 January 2001 + i days, UTC.
    void AddEvents(int count) {
        for (int i = 1; i < count; ++i) {
            // Fields not replaced below keep their defaults, and InstantOf counts on these giving
            // January at 00:00.
            CopyEventFields(&EventList[i], &DefaultEvent);
            // The part from the bar on is not displayed: "E3|note" is expected to show as "E3".
            std::snprintf(EventList[i].Name, NameWidth, "E%d|note", i);
            // The day stays within 01 to 28, so it is valid for any slot: slot 27 gives 28, slot
            // 28 gives 01 and slot 49 gives 22.
            std::snprintf(EventList[i].Day, DayWidth, "%02d", i % 28 + 1);
            std::strcpy(EventList[i].Year, "2001");
            std::strcpy(EventList[i].TZ, "(GMT) Monrovia,");
        }
    }
    // The first number is 2000-01-01 00:00 at UTC-5, the second 2001-01-01 00:00 UTC. The
    // remainder must match the one in AddEvents: slot 49 adds 21 days.
    static int32_t InstantOf(int slot) { return slot == 0 ? 946702800 : 978307200 + (slot % 28) * 86400; }
    // A step is expected to end with a repaint, a direct SelectEvent is not.
    static std::vector<std::string> Selected(int slot, bool repaint) {
        const std::string name = slot == 0 ? "Y2k " : "E" + std::to_string(slot);
        std::vector<std::string> expected = {"save " + std::to_string(slot), "shown " + name};
        if (repaint) expected.push_back("repaint");
        return expected;
    }
};

TEST_F(SelectionTest, SelectEventSetsInstantNameAndHandsOffSaveThenWindow) {
    SelectEvent(0);
    EXPECT_EQ(CurrentEvent, 0);
    EXPECT_EQ(TargetInstant, 946702800);
    EXPECT_STREQ(DisplayName, "Y2k ");
    EXPECT_EQ(HandOffs, Selected(0, false));
}

TEST_F(SelectionTest, StepsWrapAroundTheEvents) {
    struct Case {
        const char* what;
        int events, from;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {"three events, previous from 0", 3, 0, false, 2},
        {"three events, next from 2", 3, 2, true, 0},
        {"three events, next from 0", 3, 0, true, 1},
        {"three events, previous from 2", 3, 2, false, 1},
        {"one event, previous", 1, 0, false, 0},
        {"one event, next", 1, 0, true, 0},
        {"fifty events, previous from 0", 50, 0, false, 49},
        {"fifty events, next from 49", 50, 49, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddEvents(c.events);
        // One list serves all cases, so names from an earlier case are still there; emptying the
        // slot after the last event ends the list. With 50 events there is no such slot to write.
        if (c.events < EventCapacity) EventList[c.events].Name[0] = '\0';
        SelectEvent(c.from);
        HandOffs.clear();
        if (c.next) SelectNextEvent();
        else SelectPreviousEvent();
        EXPECT_EQ(CurrentEvent, c.expected);
        EXPECT_EQ(TargetInstant, InstantOf(c.expected));
        EXPECT_EQ(HandOffs, Selected(c.expected, true));
    }
}

TEST_F(SelectionTest, NamesLeftOverAfterTheFirstEmptySlotAreSkipped) {
    AddEvents(5);
    EventList[2].Name[0] = '\0';  // slots 3 and 4 keep their names but are no events
    SelectEvent(1);
    SelectNextEvent();
    EXPECT_EQ(CurrentEvent, 0);
    // Going back from 0 must land on 1, the last slot before the gap, and not on 4.
    SelectPreviousEvent();
    EXPECT_EQ(CurrentEvent, 1);
}

TEST_F(SelectionTest, ReselectingTheOnlyEventRecomputesItsInstant) {
    SelectEvent(0);
    std::strcpy(EventList[0].Year, "2001");
    HandOffs.clear();
    // With one event the step lands on the slot it started from, and must still read the changed
    // year.
    SelectNextEvent();
    EXPECT_EQ(TargetInstant, 978325200);  // 2001-01-01 00:00 at UTC-5
    EXPECT_EQ(HandOffs, Selected(0, true));
}

TEST_F(SelectionTest, LongAndEmptyDisplayNames) {
    const std::string fifty(50, 'n');
    std::strcpy(EventList[0].Name, fifty.c_str());
    SelectEvent(0);
    std::strcpy(EventList[0].Name, "|only a note");
    SelectEvent(0);
    EXPECT_STREQ(DisplayName, "");
    EXPECT_EQ(HandOffs, (std::vector<std::string>{"save 0", "shown " + fifty, "save 0", "shown "}));
}

TEST_F(SelectionTest, IndexOutsideTheListSelectsTheFirstEvent) {
    AddEvents(3);
    for (int32_t index : {-1, 50, 1000}) {
        SCOPED_TRACE(index);
        SelectEvent(2);
        HandOffs.clear();
        SelectEvent(index);
        EXPECT_EQ(CurrentEvent, 0);
        EXPECT_EQ(TargetInstant, 946702800);
        EXPECT_EQ(HandOffs, Selected(0, false));
    }
}

TEST_F(SelectionTest, UnsetLinksAreSkipped) {
    AddEvents(2);
    DetachSelection();
    SelectEvent(1);
    // With two events the step from 1 wraps to 0, and the step back returns to 1.
    SelectNextEvent();
    SelectPreviousEvent();
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_TRUE(HandOffs.empty());
}

// Each layer attaches its own hand-off; whichever attaches first, the save comes first.
TEST_F(SelectionTest, HandOffsKeepTheirOrderWhateverOrderTheyAreAttachedIn) {
    DetachSelection();
    AttachSelectionWindow({RecordShown, RecordRepaint});
    AttachSelectionSave(RecordSave);
    SelectNextEvent();
    EXPECT_EQ(HandOffs, Selected(0, true));
    AttachSelectionWindow({nullptr, nullptr});  // the window leaves; the save stays
    HandOffs.clear();
    SelectEvent(0);
    EXPECT_EQ(HandOffs, (std::vector<std::string>{"save 0"}));
}

TEST_F(SelectionTest, StartIndexIsTheSavedOneWhenItNamesAnEvent) {
    AddEvents(3);
    struct Case {
        int usable;
        int32_t saved, expected;
    };
    const Case cases[] = {
        {1, 0, 0},  {1, 2, 2},  {0, 2, 0},  {1, 3, 0},         {1, 49, 0},
        {1, -1, 0}, {1, 50, 0}, {1, 1000, 0}, {1, INT32_MIN, 0}, {1, INT32_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "usable " << c.usable << ", saved " << c.saved);
        EXPECT_EQ(StartEventIndex(c.usable, c.saved), c.expected);
    }
    // With each slot named the last index becomes valid; 49 gave 0 above because its slot was
    // empty.
    for (int i = 0; i < EventCapacity; ++i) std::strcpy(EventList[i].Name, "named");
    EXPECT_EQ(StartEventIndex(1, 49), 49);
}

}  // namespace
