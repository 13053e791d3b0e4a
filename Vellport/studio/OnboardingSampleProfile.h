#pragma once

// The sample app of the onboarding preview: a fresh profile with every setting filled in, pointing at places
// that need not exist, so the guide can walk through every step without touching the user's apps.

#include "profiles/ProjectProfile.h"

ProjectProfile onboardingSampleProfile();
