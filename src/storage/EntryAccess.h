#pragma once

#include "storage/Records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class TXIsamFile;

// What one user may do with the diary's events, whatever filter his views
// have: the privacy rule that every view, report and export keeps, and the
// rule of the event commands for changing an event. The filter rules and
// the session above build on it; the command-line tool and the iCalendar
// files use it alone.
class TEntryAccess
{
public:
    // rights: the user's TUserRec::Flags (TUserRight values).
    TEntryAccess(std::string userId, int32_t rights) : UserId_(std::move(userId)), Rights_(rights) {}

    // The user as the users file holds him now; one who is not there has no
    // rights. A read that fails otherwise raises EOrbekoDB.
    static TEntryAccess Of(TXIsamFile& users, const std::string& userId);

    const std::string& UserId() const { return UserId_; }
    bool HasRight(TUserRight right) const { return (Rights_ & right) != 0; }

    // A private entry shows to a user who cannot administer only when it is
    // assigned to him, even when he owns it; every other entry shows.
    bool Sees(const TDayEntryRec& entry) const { return Sees(entry, UserId_, HasRight(urAdminister)); }
    static bool Sees(const TDayEntryRec& entry, std::string_view userId, bool administers);
    // His own events, and those of others with the right to modify them.
    bool MayChange(const TDayEntryRec& entry) const;

    static bool IsAssignee(const TDayEntryRec& entry, std::string_view userId);

private:
    std::string UserId_;
    int32_t Rights_;
};
