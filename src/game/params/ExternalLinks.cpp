/*
 * Fetches the link settings belonging to the current application context.
 */
#include "game/params/ExternalLinks.h"

#include "game/model/AppContext.h"

namespace tovina {

ExternalLinks::ClassState& ExternalLinks::classState() { return AppContext::current().get<ClassState>(); }

}  // namespace tovina
