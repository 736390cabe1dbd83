#!/usr/bin/python3
"""Writes the nTSecurityDescriptor of every object of the test controller's
domain to a corpus file: one line per object, the DN and the descriptor in
base64, separated by a tab, after a first line "# domain-sid" and the
domain SID. With --sddl, a third column holds Samba's own
SDDL text of the same bytes (for comparison only).

Runs inside the controller's namespace (scripts/testdc.sh exec) with the
QUARN_DC_* variables set. Usage: sd_corpus.py OUTPUT [--flags N] [--sddl]
"""
import argparse
import base64
import os
import sys

import ldb
from samba.credentials import Credentials
from samba.param import LoadParm
from samba.samdb import SamDB


PAGED_RESULTS_OID = "1.2.840.113556.1.4.319"


def next_cookie(result):
    """The cookie of the paged-results control of a page, None after the last."""
    for control in result.controls or []:
        if control.oid == PAGED_RESULTS_OID:
            # Shown as "paged_results:SIZE:COOKIE", the cookie in base64.
            parts = str(control).split(":", 2)
            return parts[2] if len(parts) == 3 and parts[2] else None
    return None


def search_all_pages(samdb, base, flags):
    """Every object under base with its descriptor, page after page."""
    cookie = None
    while True:
        paging = "paged_results:1:1000" + (":" + cookie if cookie else "")
        page = samdb.search(base=base, scope=ldb.SCOPE_SUBTREE, expression="(objectClass=*)",
                            attrs=["nTSecurityDescriptor"], controls=["sd_flags:1:%d" % flags, paging])
        yield from page
        cookie = next_cookie(page)
        if cookie is None:
            return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--flags", type=int, default=7, help="security-descriptor flags control value")
    parser.add_argument("--sddl", action="store_true", help="add Samba's SDDL text as a third column")
    args = parser.parse_args()

    lp = LoadParm()
    creds = Credentials()
    creds.guess(lp)
    creds.set_username(os.environ["QUARN_DC_ADMIN"])
    creds.set_password(os.environ["QUARN_DC_PASSWORD"])
    creds.set_domain(os.environ["QUARN_DC_NETBIOS"])
    url = "ldap://" + os.environ["QUARN_DC_ADDR"]
    samdb = SamDB(url=url, credentials=creds, lp=lp)
    base = os.environ["QUARN_DC_BASE_DN"]
    result = search_all_pages(samdb, base, args.flags)
    from samba.dcerpc import security
    from samba.ndr import ndr_unpack
    domain_sid = security.dom_sid(samdb.get_domain_sid())
    count = 0
    with open(args.output, "w") as out:
        out.write("# domain-sid\t%s\n" % domain_sid)
        for msg in result:
            if "nTSecurityDescriptor" not in msg:
                continue
            raw = bytes(msg["nTSecurityDescriptor"][0])
            line = [str(msg.dn), base64.b64encode(raw).decode()]
            if args.sddl:
                line.append(ndr_unpack(security.descriptor, raw).as_sddl(domain_sid))
            out.write("\t".join(line) + "\n")
            count += 1
    print("%d descriptors written to %s" % (count, args.output), file=sys.stderr)


if __name__ == "__main__":
    main()
