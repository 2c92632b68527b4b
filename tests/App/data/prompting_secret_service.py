'''A Secret Service on the session bus whose keyring does not exist yet, as on a first
start: reads find nothing, and storing an item asks to create the default collection
through a prompt that nobody answers. The test answers it ("dismisses" it, as a user
who cancels) by emitting the prompt's Completed signal through the mock interface:

    python3 -m dbusmock --session --template prompting_secret_service.py
'''

import dbus

BUS_NAME = 'org.freedesktop.secrets'
MAIN_OBJ = '/org/freedesktop/secrets'
MAIN_IFACE = 'org.freedesktop.Secret.Service'
SYSTEM_BUS = False

SESSION = '/org/freedesktop/secrets/session/s1'
PROMPT = '/org/freedesktop/secrets/prompt/p1'


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {'Collections': dbus.Array([], signature='o')})
    mock.AddMethods(MAIN_IFACE, [
        # Only plain sessions: libsecret asks for an encrypted one first and falls back.
        ('OpenSession', 'sv', 'vo',
         'if args[0] != "plain":\n'
         '    raise dbus.exceptions.DBusException("plain only", name="org.freedesktop.DBus.Error.NotSupported")\n'
         'ret = (dbus.String("", variant_level=1), dbus.ObjectPath("%s"))' % SESSION),
        ('SearchItems', 'a{ss}', 'aoao', 'ret = (dbus.Array([], signature="o"), dbus.Array([], signature="o"))'),
        ('ReadAlias', 's', 'o', 'ret = dbus.ObjectPath("/")'),
        ('CreateCollection', 'a{sv}s', 'oo', 'ret = (dbus.ObjectPath("/"), dbus.ObjectPath("%s"))' % PROMPT),
        ('Unlock', 'ao', 'aoo', 'ret = (dbus.Array([], signature="o"), dbus.ObjectPath("/"))'),
        ('Lock', 'ao', 'aoo', 'ret = (dbus.Array([], signature="o"), dbus.ObjectPath("/"))'),
        ('GetSecrets', 'aoo', 'a{o(oayays)}', 'ret = dbus.Dictionary({}, signature="o(oayays)")'),
    ])
    mock.AddObject(SESSION, 'org.freedesktop.Secret.Session', {}, [('Close', '', '', '')])
    # Prompt() returns at once; the answer would come as the Completed signal, later.
    mock.AddObject(PROMPT, 'org.freedesktop.Secret.Prompt', {}, [
        ('Prompt', 's', '', ''),
        ('Dismiss', '', '', ''),
    ])
