/*
 * Reduces both subjects to their keys and compares only those, so two subjects with empty keys,
 * generic ones included, count as repeated.
 */
#include "core/conversation/RepeatedSubject.h"

#include "core/conversation/ComparedSubject.h"
#include "core/conversation/SubjectKey.h"

namespace tolvaro::conversation {

bool RepeatsSubject(std::string_view subject, std::string_view parentSubject, TextEncoding encoding,
                    bool keptAsSent) {
    if (keptAsSent) {
        subject = ComparedSubject(subject);
        parentSubject = ComparedSubject(parentSubject);
    }
    return SubjectKeyOf(subject, encoding) == SubjectKeyOf(parentSubject, encoding);
}

}  // namespace tolvaro::conversation
