// Whether an answer's subject says nothing its parent's did not: the two are the same as the
// threads compare subjects (SubjectKey.h), after the list tags and reply prefixes where the
// subjects are kept as sent (ComparedSubject.h). The list draws such subjects dimmed, so that
// the eye finds the answers that changed the topic.
#pragma once

#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::conversation {

bool RepeatsSubject(std::string_view subject, std::string_view parentSubject, TextEncoding encoding,
                    bool keptAsSent);

}  // namespace tolvaro::conversation
