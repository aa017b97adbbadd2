"""A TCP relay that delays every byte by a fixed time in each direction, for
bench/pull's latency mode: in front of a local server it makes a link of that
round trip (twice the delay) without limiting its speed.

    relay = DelayRelay(listen_port, target_port, delay_s); relay.start(); ...; relay.stop()
"""

import asyncio
import threading
import time


class DelayRelay:
    def __init__(self, listen_port, target_port, delay_s):
        self.listen_port, self.target_port, self.delay = listen_port, target_port, delay_s
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.ready = threading.Event()
        self.server = None

    def start(self):
        self.thread.start()
        if not self.ready.wait(10):
            raise RuntimeError("the relay did not start")
        return self

    def stop(self):
        asyncio.run_coroutine_threadsafe(self._shut_down(), self.loop).result(10)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(10)
        self.loop.close()

    async def _shut_down(self):
        """The listening socket closed and every relayed connection's tasks ended."""
        self.server.close()
        tasks = [task for task in asyncio.all_tasks() if task is not asyncio.current_task()]
        for task in tasks:
            task.cancel()
        await asyncio.gather(*tasks, return_exceptions=True)

    def _run(self):
        asyncio.set_event_loop(self.loop)
        self.server = self.loop.run_until_complete(
            asyncio.start_server(self._serve, "127.0.0.1", self.listen_port))
        self.ready.set()
        self.loop.run_forever()

    async def _pipe(self, reader, writer):
        """Each chunk is written once it is `delay` old, in order: a queue of (due, bytes)."""
        queue = asyncio.Queue()

        async def read():
            while True:
                data = await reader.read(1 << 16)
                await queue.put((time.monotonic() + self.delay, data))
                if not data:
                    return

        async def write():
            while True:
                due, data = await queue.get()
                wait = due - time.monotonic()
                if wait > 0:
                    await asyncio.sleep(wait)
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                writer.write(data)
                await writer.drain()

        try:
            await asyncio.gather(read(), write())
        except (ConnectionError, OSError, asyncio.CancelledError):
            pass
        finally:
            writer.close()

    async def _serve(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", self.target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(self._pipe(client_reader, server_writer), self._pipe(server_reader, client_writer))
