/*
 * Looks a status up by comparing it with each row in turn, so finding a listed status does not
 * depend on row order.
 */
#include "shell/saver_core.h"

const SaverStatusRow kSaverStatuses[kSaverStatusCount] = {
    {SaverStatus::Ok, "ok", 0, nullptr},
    {SaverStatus::SceneMissing, "scene missing", 1, "erreur : datas untrouvable"},
    {SaverStatus::GlError, "GL error", -1, nullptr},
};

const SaverStatusRow& saverStatusRow(SaverStatus status)
{
    for (const SaverStatusRow& row : kSaverStatuses)
        if (row.status == status)
            return row;
    return kSaverStatuses[0];  // not reached: every status has its row
}
