/*
 * Finds the owner's existing fields child, or creates one it owns.
 */
#include "reader/ReaderFields.h"

ReaderFields &ReaderFields::of(QObject &owner)
{
    if (auto *fields = owner.findChild<ReaderFields *>(QString(), Qt::FindDirectChildrenOnly))
        return *fields;
    return *new ReaderFields(&owner);
}
