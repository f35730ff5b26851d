// Whose classes a registration writes: the machine's, which
// HKEY_CLASSES_ROOT shows, or the current user's,
// HKEY_CURRENT_USER\Software\Classes, which Windows lays over the machine's
// for that user's unelevated processes.
#pragma once

enum class RegistrationScope { Machine, User };
