// The question about a server's certificate, asked through the platform's
// modal dialogs (plat::Ui().RunDialog) by name, with its fields:
//
//   "Server Certificate" (the certificate is not trusted by the system for
//   the host, and not trusted earlier for this host and port)
//     in:  server ("host:port"), subject, issuer, validFrom, validTo,
//          fingerprint (SHA-256, "AB:CD:..."), reason (why it is not trusted)
//     result: CERT_TRUST_ONCE, CERT_TRUST_ALWAYS; IDCANCEL (2) or closing
//     the dialog refuses the certificate.
#pragma once

inline constexpr const char* CERT_DIALOG = "Server Certificate";
inline constexpr int CERT_TRUST_ONCE = 20;
inline constexpr int CERT_TRUST_ALWAYS = 21;
