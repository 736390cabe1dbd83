/*
 * Defines the user-visible texts once, as a macro list of name and default text, and expands that
 * list wherever a matching table is needed. Here it yields the TMessage enum, and in messages.cpp
 * the table of names and defaults, so an id and its text cannot drift apart. At run time Msg looks
 * a text up by id, TranslateMessages replaces texts by a key made from the entry's name, and the
 * display arrays are refilled from the result. Renaming an entry therefore also changes its
 * translation key.
 */
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The console's catalogue of user-visible texts, in catalogue order. Each text
// may be replaced by a translation at start-up; "%" in a text is a placeholder
// filled in argument order (FormatUtf8).
// clang-format off
#define QUARN_MESSAGES(X) \
  /* Window and box titles */ \
  X(rsTitleLdap, "LDAP Error") \
  X(rsTitleConnectOrBind, "Connect or bind error") \
  X(rsTitleWarning, "Warning") \
  X(rsTitleNotFound, "Error not found") \
  X(rsTitleParsing, "Parsing error") \
  X(rsTitleDeleteMember, "Delete a group user") \
  X(rsTitleDelete, "Delete") \
  X(rsTitleSelectGroups, "Select groups") \
  X(rsTitleSelectNewManager, "Select new Manager") \
  X(rsTitleSelectOwner, "Select owner") \
  X(rsTitleRename, "Rename") \
  X(rsTitleAdvancedSecurity, "Advanced Security Settings for %") \
  X(rsTitlePermissionsFor, "Permissions for %") \
  X(rsTitleConfirmation, "Confimation") \
  X(rsTitleConnectSuccess, "Successful connection") \
  /* Messages */ \
  X(rsRights, "Insufficient rights access.") \
  X(rsUnsavedChangeQuit, "There are unsaved changes.\r\nAre you sure you want to quit?") \
  X(rsDeleteMemberFromGroups, "Are you sure you that want to delete % from the selected group(s)?") \
  X(rsDeletePrimaryGroup, "The primary group cannot be deleted. You need to define another if you wish to delete this one.") \
  X(rsLdapMoveWarningMessage, "Moving objects in Active Directory Domain Services can prevent your existing system from working the way it was designed. For exemple, moving an organizational unit (OU) can affect the way that group policies are applied to the accounts within the OU.\nAre you sure you want to move this object?") \
  X(rsMissingDomain, "Domain missing.") \
  X(rsMissingPort, "Port missing.") \
  X(rsMissingUser, "User missing.") \
  X(rsMissingPassword, "Password missing.") \
  X(rsCbAnonymousConnection, "Anonymous Connection") \
  X(rsCbUseCurrentCreds, "Current user credentials") \
  X(rsConnectFailed, "Failed to connect to \"%\", % \"%\"") \
  X(rsConnectSuccess, "Successfully connected to domain \"%\"") \
  X(rsConnectedOnDomainAs, "You are connected as \"%\".") \
  X(rsConnectedOnDomainWithDc, "The DC of this domain is \"%\".") \
  X(rsDeleteFailed, "Ldap Delete failed : \"%\"") \
  X(rsAddFailed, "Ldap Add failed : \"%\"") \
  X(rsAceNotFound, "ACE for object % not found in ACL.") \
  X(rsAceCreateFailure, "Failed to create ACE for object % in ACL.") \
  X(rsAceParsing, "Failed to parse ACL.") \
  X(rsAcePaadParent, "A Deny Delete-Tree right will be added to the ACL of the parent of this object. Do you wish to continue?") \
  X(rsInvalidName, "Invalid name") \
  X(rsInvalidAuth, "Invalid authentification") \
  X(rsDeleteConfirmSingle, "Are you sure you want to delete the following object: ") \
  X(rsDeleteConfirmMultiple, "Are you sure you want to delete the following % objects: ") \
  X(rsNewConfirmPassDifferent, "The New and Confirm passwords must match. Please re-type them.") \
  X(rsAllow, "Allow") \
  X(rsDeny, "Deny") \
  X(rsIncompleteValues, "Not every value of % could be read (%). The values shown are incomplete and cannot be changed in this window.") \
  X(rsPasswordUnreadable, "(not readable with the rights of this connection)") \
  X(rsValueHidden, "********") \
  X(rsShowValue, "Show value") \
  X(rsHideValue, "Hide value") \
  X(rsMovedMeanwhile, "% is no longer where this window read it: it was moved, renamed or deleted meanwhile. Nothing was changed: open the object again from its new place.") \
  X(rsChangedMeanwhile, "% was changed in the directory since this window read it, and writing it back would undo that change, so it was not written: open the object again to see its current values.") \
  X(rsAclNotOrdered, "The permissions of % cannot be put in canonical order, as those of the objects above it cannot be read: %") \
  /* Files */ \
  X(rsTitleFile, "File error") \
  X(rsFileReadFailed, "Cannot read the file \"%\": %") \
  X(rsFileWriteFailed, "Cannot write the file \"%\": %") \
  X(rsCertificateFileRefused, "The file \"%\" is not published: %") \
  X(rsCertificateFileNoCertificate, "it holds no X.509 certificate") \
  X(rsCertificateFilePrivateKey, "it holds a private key, which everyone who can read the account would read too. Publish a file with the certificate alone") \
  X(rsTitleViewCertificate, "View Certificate") \
  X(rsCertificateNoViewer, "No program to open certificate files was found on this computer, so the certificate cannot be shown. \"Copy to File\" saves it for another program.") \
  X(rsTitleSettingsFiles, "Settings files") \
  X(rsSettingsFileNotRead, "\"%\" %. The console runs without what it could not read, with default values in its place, and leaves the file as it is.") \
  X(rsSettingsKeptAsideOnChange, "The first change of these settings keeps the file as \"%\" and writes a new one.") \
  X(rsSettingsCannotRead, "cannot be read (%)") \
  X(rsSettingsNotText, "is not a text file") \
  X(rsSettingsNoSection, "has no [%] section") \
  X(rsSettingsNothingRead, "holds no setting that could be read") \
  X(rsSettingsInvalidValues, "holds values that are not valid: %") \
  X(rsSettingsKeepAsideTaken, "the unreadable file cannot be kept as \"%\": that name is taken") \
  X(rsSettingsKeepAsideFailed, "the unreadable file cannot be kept as \"%\": %") \
  /* Connection configurations and view options of the console */ \
  X(rsUnsafePasswordBind, "A password is not sent over a connection without TLS: use TLS, or Kerberos (GSS-API).") \
  X(rsTlsFirstFailed, "TLS on port 636 was tried first and failed: %") \
  X(rsInvalidConfigName, "A configuration name must not be empty, nor hold \"[\", \"]\", \"=\" or a line break.") \
  X(rsTitleConfigNotSaved, "Configuration not saved") \
  X(rsDeleteProfileFiles, "These files will be deleted for good:\n%\n\nDelete them?") \
  X(rsProfileFileConfigs, "\"%\": the stored connection configurations (%), with the automatic connection and the theme") \
  X(rsProfileFileQueries, "\"%\": the saved queries") \
  X(rsNoConfiguration, "none") \
  X(rsInvalidSearchPage, "The search page size must be a whole number of at least 2, and the search page number a whole number (0 loads every page).") \
  X(rsListingCut, "The list is partial: this container holds more than the % objects that the options list (Search Page Size % times Search Page Number %). To list them all, set Search Page Number to 0 in Options, Grid view.") \
  X(rsSearchCut, "The list is partial: more objects match than the % asked (Page size % times Page count %). To list them all, set the Page count to 0 on the Options page.") \
  X(rsPickerCut, "The list is partial: more objects match than the % that the options list (Search Page Size % times Search Page Number %). Type a part of the name to find the others.") \
  X(rsInvalidTreeFilter, "The tree filter \"%\" is not a valid LDAP filter: each condition is written in parentheses, as (name=Test*) or (!(name=Test*)).") \
  /* New-object wizard */ \
  X(rsNewObjectBtnNext, "Next >") \
  X(rsNewObjectBtnBack, "< Back") \
  X(rsNewObjectBtnOk, "OK") \
  X(rsNewObjectTitleUser, "New object - User") \
  X(rsNewObjectTitleGroup, "New object - Group") \
  X(rsNewObjectTitleOu, "New object - OU") \
  X(rsNewObjectTitleComputer, "New object - Computer") \
  X(rsNewObjectTitleContact, "New object - Contact") \
  X(rsNewObjectTitleSharedFolder, "New object - Shared Folder") \
  X(rsNewUserFullName, "Full name : %") \
  X(rsNewUserLogonName, "User logon name : %") \
  X(rsNewUserChangePassword, "The user will have to change his password at next logon.") \
  X(rsNewUserNoChangePassword, "The user cannot change his password.") \
  X(rsNewUserPasswordNoExpire, "The Password never expires.") \
  X(rsNewUserDisabled, "The account is disabled.") \
  X(rsNewOuNotProtected, "The organizational unit \"%\" was created, but it is not protected from accidental deletion. It can be protected on the Object tab of its properties.") \
  /* Property windows and their editors */ \
  X(rsMemberOfReadOnly, "The directory computes this list from the groups' members: change it on the Member Of tab.") \
  X(rsPropertiesNotLoaded, "The properties cannot be shown: %") \
  X(rsAceNoClassDefault, "The class of this object has no default security descriptor: the entries are left as they are.") \
  X(rsApplyWritten, "Written: %.") \
  X(rsApplyPending, "Still to be applied: %.") \
  X(rsProtectParentOpen, "Only this object denies its deletion: its parent container does not deny the deletion of its children, so whoever may delete those can still delete it.") \
  X(rsProtectParentUnknown, "This object denies its deletion; whether its parent container denies the deletion of its children could not be read.") \
  X(rsTitleEditAttribute, "Edit %") \
  X(rsCertificateFileFilter, "Certificates files (*.pem *.crt *.ca-bundle *.der *.cer *.cert);;All files (*)") \
  X(rsLapsShowPassword, "Show password") \
  X(rsLapsHidePassword, "Hide password") \
  X(rsBitLockerDateColumn, "Date d'ajout") \
  X(rsBitLockerPasswordIdColumn, "ID de mdp") \
  X(rsBitLockerRecoveryPasswordColumn, "Mot de passe de récupération") \
  X(rsBitLockerRecoveryPassword, "Recovery password:") \
  X(rsBitLockerComputer, "Computer: ") \
  X(rsBitLockerDate, "Date: ") \
  X(rsBitLockerPasswordId, "Password ID: ") \
  /* Weekdays */ \
  X(rsMonday, "Monday") \
  X(rsThursday, "Thursday") \
  X(rsWednesday, "Wednesday") \
  X(rsTuesday, "Tuesday") \
  X(rsFriday, "Friday") \
  X(rsSaturday, "Saturday") \
  X(rsSunday, "Sunday") \
  /* Access rights */ \
  X(rsSecAccessFullControl, "Full control") \
  X(rsSecAccessListContent, "List Content") \
  X(rsSecAccessCreateChild, "Create child") \
  X(rsSecAccessDeleteChild, "Delete child") \
  X(rsSecAccessListChildren, "List Children") \
  X(rsSecAccessSelfWrite, "Self Write") \
  X(rsSecAccessReadProp, "Read") \
  X(rsSecAccessWriteProp, "Write") \
  X(rsSecAccessDeleteTree, "Delete Tree") \
  X(rsSecAccessListObject, "List Object") \
  X(rsSecAccessControlAccess, "Control Access") \
  X(rsSecAccessDelete, "Delete") \
  X(rsSecAccessReadControl, "Read Control") \
  X(rsSecAccessWriteDac, "Write Dac") \
  X(rsSecAccessWriteOwner, "Write Owner") \
  X(rsSecAccessSynchronize, "Synchronize") \
  X(rsSecAccessGenericAll, "Generic All") \
  X(rsSecAccessGenericExecute, "Generic Execute") \
  X(rsSecAccessGenericWrite, "Generic Write") \
  X(rsSecAccessGenericRead, "Generic Read") \
  /* Well-known security identifiers, in the order of TWellKnownSid */ \
  X(rsWellKnownSidNull, "") \
  X(rsWellKnownSidWorld, "Everyone") \
  X(rsWellKnownSidLocal, "Local") \
  X(rsWellKnownSidConsoleLogon, "Console Logon") \
  X(rsWellKnownSidCreatorOwner, "Creator Owner") \
  X(rsWellKnownSidCreatorGroup, "Creator Group") \
  X(rsWellKnownSidCreatorOwnerServer, "Creator Owner Server") \
  X(rsWellKnownSidCreatorGroupServer, "Creator Group Server") \
  X(rsWellKnownSidCreatorOwnerRights, "Creator Owner Rights") \
  X(rsWellKnownSidIntegrityUntrusted, "Integrity Untrusted") \
  X(rsWellKnownSidIntegrityLow, "Integrity Low") \
  X(rsWellKnownSidIntegrityMedium, "Integrity Medium") \
  X(rsWellKnownSidIntegrityMediumPlus, "Integrity Medium Plus") \
  X(rsWellKnownSidIntegrityHigh, "Integrity High") \
  X(rsWellKnownSidIntegritySystem, "Integrity System") \
  X(rsWellKnownSidIntegrityProtectedProcess, "Integrity Protected Process") \
  X(rsWellKnownSidIntegritySecureProcess, "Integrity Secure Process") \
  X(rsWellKnownSidAuthenticationAuthorityAsserted, "Authentication Authority Asserted") \
  X(rsWellKnownSidAuthenticationServiceAsserted, "Authentication Service Asserted") \
  X(rsWellKnownSidAuthenticationFreshKeyAuth, "Authentication Fresh Key Auth") \
  X(rsWellKnownSidAuthenticationKeyTrust, "Authentication Key Trust") \
  X(rsWellKnownSidAuthenticationKeyPropertyMfa, "Authentication Key Property Mfa") \
  X(rsWellKnownSidAuthenticationKeyPropertyAttestation, "Authentication Key Property Attestation") \
  X(rsWellKnownSidNtAuthority, "Nt Authority") \
  X(rsWellKnownSidDialup, "Dialup") \
  X(rsWellKnownSidNetwork, "Network") \
  X(rsWellKnownSidBatch, "Batch") \
  X(rsWellKnownSidInteractive, "Interactive") \
  X(rsWellKnownSidService, "Service") \
  X(rsWellKnownSidAnonymous, "Anonymous") \
  X(rsWellKnownSidProxy, "Proxy") \
  X(rsWellKnownSidEnterpriseControllers, "Enterprise Controllers") \
  X(rsWellKnownSidSelf, "Self") \
  X(rsWellKnownSidAuthenticatedUser, "Authenticated User") \
  X(rsWellKnownSidRestrictedCode, "Restricted Code") \
  X(rsWellKnownSidTerminalServer, "Terminal Server") \
  X(rsWellKnownSidRemoteLogonId, "Remote Logon Id") \
  X(rsWellKnownSidThisOrganisation, "This Organisation") \
  X(rsWellKnownSidIisUser, "Iis User") \
  X(rsWellKnownSidLocalSystem, "Local System") \
  X(rsWellKnownSidLocalService, "Local Service") \
  X(rsWellKnownSidNetworkService, "Network Service") \
  X(rsWellKnownSidLocalAccount, "Local Account") \
  X(rsWellKnownSidLocalAccountAndAdministrator, "Local Account And Administrator") \
  X(rsWellKnownSidBuiltinDomain, "Builtin Domain") \
  X(rsWellKnownSidBuiltinAdministrators, "Builtin Administrators") \
  X(rsWellKnownSidBuiltinUsers, "Builtin Users") \
  X(rsWellKnownSidBuiltinGuests, "Builtin Guests") \
  X(rsWellKnownSidBuiltinPowerUsers, "Builtin Power Users") \
  X(rsWellKnownSidBuiltinAccountOperators, "Builtin Account Operators") \
  X(rsWellKnownSidBuiltinSystemOperators, "Builtin System Operators") \
  X(rsWellKnownSidBuiltinPrintOperators, "Builtin Print Operators") \
  X(rsWellKnownSidBuiltinBackupOperators, "Builtin Backup Operators") \
  X(rsWellKnownSidBuiltinReplicator, "Builtin Replicator") \
  X(rsWellKnownSidBuiltinRasServers, "Builtin Ras Servers") \
  X(rsWellKnownSidBuiltinPreWindows2000CompatibleAccess, "Builtin Pre Windows 200 Compatible Access") \
  X(rsWellKnownSidBuiltinRemoteDesktopUsers, "Builtin Remote Desktop Users") \
  X(rsWellKnownSidBuiltinNetworkConfigurationOperators, "Builtin Network Configuration Operators") \
  X(rsWellKnownSidBuiltinIncomingForestTrustBuilders, "Builtin Incoming Forest Trust Builders") \
  X(rsWellKnownSidBuiltinPerfMonitoringUsers, "Builtin Perf Monitoring Users") \
  X(rsWellKnownSidBuiltinPerfLoggingUsers, "Builtin Perf Logging Users") \
  X(rsWellKnownSidBuiltinAuthorizationAccess, "Builtin Authorization Access") \
  X(rsWellKnownSidBuiltinTerminalServerLicenseServers, "Builtin Terminal Server License Servers") \
  X(rsWellKnownSidBuiltinDcomUsers, "Builtin Dcom Users") \
  X(rsWellKnownSidBuiltinIUsers, "Builtin IUsers") \
  X(rsWellKnownSidBuiltinCryptoOperators, "Builtin Crypto Operators") \
  X(rsWellKnownSidBuiltinUnknown, "Builtin Unknown") \
  X(rsWellKnownSidBuiltinCacheablePrincipalsGroups, "Builtin Cacheable Principals Groups") \
  X(rsWellKnownSidBuiltinNonCacheablePrincipalsGroups, "Builtin Non Cacheable Principals Groups") \
  X(rsWellKnownSidBuiltinEventLogReadersGroup, "Builtin Event Log Readers Group") \
  X(rsWellKnownSidBuiltinCertSvcDComAccessGroup, "Builtin Cert Svc DCom Access Group") \
  X(rsWellKnownSidBuiltinRdsRemoteAccessServers, "Builtin Rds Remote Access Servers") \
  X(rsWellKnownSidBuiltinRdsEndpointServers, "Builtin Rds Endpoint Servers") \
  X(rsWellKnownSidBuiltinRdsManagementServers, "Builtin Rds Management Servers") \
  X(rsWellKnownSidBuiltinHyperVAdmins, "Builtin Hyper VAdmins") \
  X(rsWellKnownSidBuiltinAccessControlAssistanceOperators, "Builtin Access Control Assistance Operators") \
  X(rsWellKnownSidBuiltinRemoteManagementUsers, "Builtin Remote Management Users") \
  X(rsWellKnownSidBuiltinDefaultSystemManagedGroup, "Builtin Default System Managed Group") \
  X(rsWellKnownSidBuiltinStorageReplicaAdmins, "Builtin Storage Replica Admins") \
  X(rsWellKnownSidBuiltinDeviceOwners, "Builtin Device Owners") \
  X(rsWellKnownSidBuiltinWriteRestrictedCode, "Builtin Write Restricted Code") \
  X(rsWellKnownSidBuiltinUserModeDriver, "Builtin User Mode Driver") \
  X(rsWellKnownSidCapabilityInternetClient, "Capability Internet Client") \
  X(rsWellKnownSidCapabilityInternetClientServer, "Capability Internet Client Server") \
  X(rsWellKnownSidCapabilityPrivateNetworkClientServer, "Capability Private Network Client Server") \
  X(rsWellKnownSidCapabilityPicturesLibrary, "Capability Pictures Library") \
  X(rsWellKnownSidCapabilityVideosLibrary, "Capability Videos Library") \
  X(rsWellKnownSidCapabilityMusicLibrary, "Capability Music Library") \
  X(rsWellKnownSidCapabilityDocumentsLibrary, "Capability Documents Library") \
  X(rsWellKnownSidCapabilityEnterpriseAuthentication, "Capability Enterprise Authentication") \
  X(rsWellKnownSidCapabilitySharedUserCertificates, "Capability Shared User Certificates") \
  X(rsWellKnownSidCapabilityRemovableStorage, "Capability Removable Storage") \
  X(rsWellKnownSidCapabilityAppointments, "Capability Appointments") \
  X(rsWellKnownSidCapabilityContacts, "Capability Contacts") \
  X(rsWellKnownSidBuiltinAnyPackage, "Builtin Any Package") \
  X(rsWellKnownSidBuiltinAnyRestrictedPackage, "Builtin Any Restricted Package") \
  X(rsWellKnownSidNtlmAuthentication, "Ntlm Authentication") \
  X(rsWellKnownSidSChannelAuthentication, "SChannel Authentication") \
  X(rsWellKnownSidDigestAuthentication, "Digest Authentication") \
  /* Entry flags and inheritance */ \
  X(rsSafContainerInherit, "Container Inherit") \
  X(rsSafObjectInherit, "Object Inherit") \
  X(rsSafNoPropagate, "No Propagate") \
  X(rsSafInheritOnly, "Inherit Only") \
  X(rsSafInherited, "Inherited") \
  X(rsSafAuditSuccess, "Audit Success") \
  X(rsSafAuditFailure, "Audit Failure") \
  X(rsAnd, "% and %") \
  X(rsFlagDirectDesendants, "direct descendants") \
  X(rsFlagThisObject, "this object") \
  X(rsFlagAllDescendants, "all descendants") \
  /* Search scopes and account kinds */ \
  X(rsSearchScopeBaseObject, "Base Object") \
  X(rsSearchScopeSingleLevel, "Single Level") \
  X(rsSearchScopeWholeSubtree, "Whole Subtree") \
  X(rsUacWorkstation, "Workstation or server") \
  X(rsUacServer, "Domain controller") \
  /* Texts of the console's own dialogs and tasks */ \
  X(rsTitleInvalidValue, "Invalid value") \
  X(rsValueAlreadyListed, "\"%\" is already one of the values.") \
  X(rsAceApplyChanges, "Are you sure you want to apply the changes?") \
  X(rsAceCancelChanges, "Are you sure you want to cancel the changes?") \
  X(rsAceExists, "ACE already exists.") \
  X(rsAceIncomplete, "The entry cannot take this change: choose the trustee from the search results, check at least one right, and name only properties and classes from the lists.") \
  X(rsAceAddList, "Do you want to add the following ACE list to this object's ACL ? This action is going to modify security rules.") \
  X(rsNoRandomPassword, "No random password: the cryptographic generator is missing.") \
  X(rsHelp, "Help!") \
  X(rsLocked, "Locked") \
  X(rsUnlocked, "Unlocked") \
  X(rsPasswordUnprotected, "The connection is neither encrypted nor sealed: the password is not sent. Connect with TLS or Kerberos to set a password.") \
  X(rsLogonHoursOneDay, "On % from %:00 to %:59") \
  X(rsLogonHoursDays, "On % to % from %:00 to %:59") \
  X(rsOptionsNeverExpiresMustChange, "\"%\" cannot be checked while \"%\" is: a password that never expires is not asked to be changed at next logon. Uncheck the other box first.") \
  X(rsOptionsCannotChangeMustChange, "\"%\" cannot be checked while \"%\" is: the user would have to change the password at next logon without being allowed to, and could not log on. Uncheck the other box first.") \
  X(rsLogonHoursLength, "The logon hours stored for this account are % bytes long instead of 21. The editor shows the hours of the first 21 bytes; hours beyond the stored bytes are shown denied. Nothing is written until you press OK and apply.") \
  X(rsNameWithComma, "A computer name cannot contain a comma: \"%\".") \
  X(rsNameWithBlank, "A computer name cannot contain a blank: \"%\".") \
  X(rsValueNotAdded, "\"%\" is typed but not added: press Add to add it, or empty the box.") \
  X(rsFieldNotValid, "Nothing was applied: \"%\" is not a valid value for % (the field shown in red). Correct it, or put back the value it had, then apply again.") \
  X(rsTitleDangerousAction, "Dangererous action") \
  X(rsResetComputerPassword, "Be carefull, this action is dangerous. Do you want to perform a reset password on a computer ?") \
  X(rsLogonAccountDisabled, "The account is disabled.") \
  X(rsLogonAccountLockedOut, "The account is locked out after too many failed logons.") \
  X(rsLogonAccountExpired, "The account has expired.") \
  X(rsLogonPasswordExpired, "The account's password has expired.") \
  X(rsLogonPasswordMustChange, "The account's password must be changed before it can log on.") \
  X(rsLogonHoursDenied, "The account may not log on at this time.") \
  X(rsLogonWorkstationDenied, "The account may not log on from this computer.") \
  X(rsNothingReturned, "The directory returned no % for \"%\": there is none, or this account may not read it.") \
  X(rsConnectionLost, "The connection to % is lost.") \
  X(rsAnswerLost, "The connection to % was lost before the directory answered.") \
  X(rsChangeUncertain, "The connection to % was lost before the directory answered: the change may or may not have been made. Look at the object again before you repeat it.") \
  X(rsDeletedBeforeStop, "Deleted before it stopped (%): %") \
  X(rsMustChangeIgnored, "The password is reset, but the directory will not ask for a new one at next logon: it does not apply \"must change password\" to this account (a password that never expires, or a computer's).") \
  /* end */
// clang-format on

enum TMessage : int {
// Keeps the name and drops the text, so each entry becomes an enumerator numbered by its place:
// rsTitleLdap is 0, rsTitleConnectOrBind is 1, and MESSAGE_COUNT, coming last, equals the number
// of entries. A new entry shifts the numbers of those after it, so a number should not be stored;
// the name is the lasting key. Inside the list each line needs its closing backslash, and a note
// must be a block comment, since a "//" would swallow the joined lines that follow. The enum is
// unscoped, so its values index the arrays without a cast.
#define QUARN_MESSAGE_ENUM(name, text) name,
  QUARN_MESSAGES(QUARN_MESSAGE_ENUM)
#undef QUARN_MESSAGE_ENUM
      MESSAGE_COUNT
};

// Start of the block that FillDisplayArrays copies into the SID names: name i comes from entry
// rsWellKnownSidFirst + i. The null SID is at index 0 and has an empty default text, and
// rsWellKnownSidWorld is one further, so index 1 gives "Everyone". Unlike the access rights and
// weekdays, which are picked by name, these entries are found by position alone. Moving one within
// the list changes which SID shows which name, so the block has to follow TWellKnownSid entry by
// entry.
inline constexpr TMessage rsWellKnownSidFirst = rsWellKnownSidNull;
// Both ends belong to the block, hence the + 1: a block from entry 200 to entry 202 would hold 202
// - 200 + 1 = 3 names. An entry inserted between the ends is counted by itself, while one added
// after rsWellKnownSidDigestAuthentication is left out until this line names it as the last. The
// block must hold SID names only, without gaps, because everything between the ends is copied: a
// count one too high would take in the next entry, "Container Inherit", as the name of a SID.
inline constexpr int WELL_KNOWN_SID_COUNT = rsWellKnownSidDigestAuthentication - rsWellKnownSidFirst + 1;

// The current text of an entry (the default English text until translated).
const std::string& Msg(TMessage id);
// The entry's name ("rsTitleLdap") and its default text.
std::string_view MessageName(TMessage id);
// Reads the constant table, so translations do not affect it and the returned reference keeps the
// same text for the whole run. A reference from Msg is different: it points at a string that
// TranslateMessages and ResetMessages overwrite in place, so the reference stays valid but its
// text changes, and a string_view taken from it earlier may dangle. Both functions, and
// MessageName with them, raise std::out_of_range for an id outside the catalogue. The default is
// also the pattern for a translator, as it shows how many "%" the text takes and in which order.
const std::string& MessageDefault(TMessage id);
// The name under which a translation catalogue knows the entry:
// the module and the lower-case entry name joined by a point ("uutils.rstitleldap").
std::string MessageTranslationId(TMessage id);

// Replaces the texts that the lookup knows (by translation id) and refills
// the display arrays. An empty translation keeps the default text.
using TranslationLookup = std::function<std::optional<std::string>(const std::string& translationId)>;
// Calls the lookup once for each entry, in catalogue order, then refills the display arrays, which
// hold copies and would otherwise keep the old words. Placeholders are filled by position, so a
// translation must keep their number and order. rsLogonHoursDays filled with Monday, Friday, 8 and
// 17 reads "On Monday to Friday from 8:00 to 17:59"; a translation that put the hours first would
// show the days in their place. An empty std::function raises std::bad_function_call at the first
// entry. The strings are replaced without a lock, so this belongs before other threads read texts.
void TranslateMessages(const TranslationLookup& lookup);
// Back to the default texts (and display arrays).
void ResetMessages();

// Display arrays filled from the catalogue (translated with it).
// Names of the 32 bits of an access mask; unnamed bits have the empty text.
const std::array<std::string, 32>& SEC_ACCESS_NAMES();
// Names of the 8 access-control entry flags, in bit order.
const std::array<std::string, 8>& SAF_NAMES();
// The weekdays in the order of a logonHours bitmap: Sunday first.
const std::array<std::string, 7>& DAYS();
// Display names of the well-known SIDs, in the order of TWellKnownSid.
const std::array<std::string, WELL_KNOWN_SID_COUNT>& WELL_KNOWN_SID_NAMES();

// Directory constants joined to the configuration partition's DN.
inline constexpr std::string_view CN_SCHEMA = "CN=Schema";
// A relative name without a trailing comma, so whoever joins it to the partition's DN has to put
// one in between: with "CN=Configuration,DC=example,DC=com" the full name is
// "CN=Extended-Rights,CN=Configuration,DC=example,DC=com". This container holds the
// controlAccessRight objects, which describe the extended rights, property sets and validated
// writes that an access-control entry names by GUID. Like CN_SCHEMA it is a name in the directory
// and not a text for the user, so it stays out of the catalogue, where a translation could change
// it and make lookups miss the container.
inline constexpr std::string_view CN_EXTENDED_RIGHTS = "CN=Extended-Rights";

}  // namespace quarn
