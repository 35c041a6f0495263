#include "OrrinSessionRootOccurrences.h"

#include "PLMIRootOccurrencePrivateProvider.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"

void OrrinSessionForgetRootOccurrences() {
  PLMIRootOccurrencePrivateProvider_var provider;
  PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(*provider.put());
  // Empty lists allocate nothing.
  if (provider) provider->SetRootOccurrences(QORListValQORBaseUnknown_var(), QORListValQORBaseUnknown_var());
}
