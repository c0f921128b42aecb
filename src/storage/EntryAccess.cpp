#include "storage/EntryAccess.h"

#include "storage/KeyWalk.h"
#include "storage/OrbekoDB.h"

#include <algorithm>
#include <cstring>

TEntryAccess TEntryAccess::Of(TXIsamFile& users, const std::string& userId)
{
    TUserRec user{};
    if (!FindRecord(users, user, TOrbekoDB::UserIdKey, userId))
        return TEntryAccess(userId, 0);
    return TEntryAccess(userId, user.Flags);
}

bool TEntryAccess::IsAssignee(const TDayEntryRec& entry, std::string_view userId)
{
    // Read where they lie, up to their NUL: every entry shown passes here.
    return std::any_of(std::begin(entry.AssigneeIds), std::end(entry.AssigneeIds), [&](const auto& slot) {
        return std::string_view(slot, strnlen(slot, sizeof slot)) == userId;
    });
}

bool TEntryAccess::Sees(const TDayEntryRec& entry, std::string_view userId, bool administers)
{
    if ((entry.Flags & efPrivate) != 0 && !administers)
        return IsAssignee(entry, userId);
    return true;
}

bool TEntryAccess::MayChange(const TDayEntryRec& entry) const
{
    return FieldText(entry.OwnerId) == UserId_ || HasRight(urModifyOthers);
}
